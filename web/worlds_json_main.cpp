// orbivane-worlds-json SEEDTEXT: the worlds of the galaxy that SEEDTEXT (UTF-8) gives, as the
// browser build's hook prints them, so the browser tests can compare the two builds exactly.
#include <cstdio>

#include "game/program.h"
#include "game/worlds_json.h"

int main(int argc, char** argv) {
  using namespace orbivane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: orbivane-worlds-json SEEDTEXT\n");
    return 2;
  }
  Ref<game> g = StartGame(FromUtf8(argv[1]));  // as if typed at the prompt
  std::printf("%s\n", WorldsJson(*g->galaxy).c_str());
  return 0;
}
