// orbivane: the game's entry point. Answers the command line, installs the window backend, starts
// up, opens the records and plays games until the window is closed.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "game/cli.h"
#include "game/program.h"

#ifdef ORBIVANE_HAVE_WINDOW
#include "backends/sdl/sdl_backend.h"
#endif

int main(int argc, char** argv) {
  using namespace orbivane;
  const int status = RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  if (status != kKeepRunning) return status;
  std::string why;
#ifdef ORBIVANE_HAVE_WINDOW
  auto backend = MakeSdlBackend(&why);
  if (!backend) {
    std::fprintf(stderr, "orbivane: %s\n", why.c_str());
    return 1;
  }
  SetBackend(std::move(backend));
  if (!StartUp(&why)) {
    std::fprintf(stderr, "orbivane: %s\n", why.c_str());
    return 1;
  }
  OpenRecords(std::cerr);
  RunGames();
#else
  std::fprintf(stderr, "orbivane: built without a window backend\n");
  return 1;
#endif
}
