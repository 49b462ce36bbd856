// A game window whose galaxy is won at its first frame, for the window tests of the win card and
// the README's picture of it: the game's own screens on SDL, on the seed given (atlas2 when none),
// the clock stopped at the milliseconds given (0 when none), the records of XDG_DATA_HOME kept.
//
//   won_game [SEED [MS]]
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "backends/sdl/sdl_backend.h"
#include "game/app.h"
#include "game/gamescreen.h"
#include "game/program.h"
#include "platform/graphics.h"

int main(int argc, char** argv) {
  using namespace orbivane;
  std::string why;
  auto backend = MakeSdlBackend(&why);
  if (!backend) {
    std::fprintf(stderr, "won_game: %s\n", why.c_str());
    return 1;
  }
  SetBackend(std::move(backend));
  if (!StartUp(&why)) {
    std::fprintf(stderr, "won_game: %s\n", why.c_str());
    return 1;
  }
  OpenRecords(std::cerr);
  Ref<game> g = StartGame(FromUtf8(argc > 1 ? argv[1] : "atlas2"));
  for (auto& w : g->galaxy->worlds) w->owner = g->you;
  g->elapsed = argc > 2 ? std::atoi(argv[2]) : 0;  // the clock stops at the frame before the win's
  App app(std::make_shared<GameScreen>(g));
  RunFrames([&app] { return app.Step(); });
  program().records.reset();
  SetBackend(nullptr);
  return 0;
}
