// orbivane: the game's entry point. Installs the window backend, starts up and plays games until
// the window is closed.
#include <cstdio>
#include <string>

#include "game/program.h"

#ifdef ORBIVANE_HAVE_WINDOW
#include "platform/sdl_backend.h"
#endif

int main() {
  using namespace orbivane;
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
  RunGames();
#else
  std::fprintf(stderr, "orbivane: built without a window backend\n");
  return 1;
#endif
}
