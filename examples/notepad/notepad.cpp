// notepad: a small multi-line text editor in a window, on the library's text field: typing,
// selection with the mouse and Shift, word moves (Ctrl+Left/Right), Page Up and Page Down, undo and
// redo (Ctrl+Z, Ctrl+Y), cut, copy and paste (Ctrl+X, Ctrl+C, Ctrl+V, within the program), select
// all (Ctrl+A), and Ctrl+S to save. Files are UTF-8; saving never loses the file (see textfile.h).
//
//   notepad FILE
#include <cstdio>
#include <string>

#include "backends/sdl/sdl_backend.h"
#include "notepad_app.h"
#include "platform/backend.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: notepad FILE\n");
    return 2;
  }
  std::string why;
  std::unique_ptr<orbivane::Backend> backend = orbivane::MakeSdlBackend(&why);
  if (!backend) {
    std::fprintf(stderr, "notepad: %s\n", why.c_str());
    return 1;
  }
  orbivane::SetBackend(std::move(backend));
  const int status = RunNotepad(argv[1]);
  orbivane::SetBackend(nullptr);  // the window goes before the program ends
  return status;
}
