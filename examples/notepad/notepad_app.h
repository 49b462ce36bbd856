// notepad_app: the notepad's frames, on whichever backend is installed: the SDL window in
// notepad.cpp, the headless backend in its test (examples/tests/notepad_test.cpp).
#pragma once

#include <string>

#include "input/keys.h"
#include "widgets/textfield.h"

class Notepad {
 public:
  // Loads the file and opens a window for it: false, with the reason in *why, when the file is
  // refused or no window opens.
  bool Open(const std::string& path, std::string* why);
  // One frame: the mouse and keys, a save on Ctrl+S, the title, the drawing; false once the window
  // is to close. The title names the file, marks unsaved changes with "*" and says why a save failed.
  bool Frame();

 private:
  std::string path_, eol_;
  orbivane::String name_, status_;
  orbivane::Ref<orbivane::textfield> field_;
  orbivane::Ref<orbivane::Key> savekey_;
};

// Opens the file at path in a window-sized text field and runs its frames until the window is
// closed. Returns 0 then, or 1 when the file is refused (the reason on standard error) or no
// window opens.
int RunNotepad(const std::string& path);
