// make_icon SIZE OUT.png: writes the program's icon (game/icon.h) at one size. The build runs it
// for every size the package installs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/icon.h"

int main(int argc, char** argv) {
  using namespace orbivane;
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  Ref<Pixmap> icon = DrawIcon(size);
  if (!icon) {
    std::fprintf(stderr, "usage: make_icon SIZE OUT.png (SIZE 1 to %d)\n", static_cast<int>(kMaxIconSize));
    return 2;
  }
  if (!SavePixmapPNG(icon, FromUtf8(argv[2]), 9)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
