// notepad_app: the notepad's window loop, on whichever backend is installed: the SDL window in
// notepad.cpp, the headless backend in its test (examples/tests/notepad_test.cpp), which is how a
// program built on the library can test its own frame loop.
#pragma once

#include <string>

// Opens the file at path in a window-sized text field and runs frames until the window is closed.
// Ctrl+S saves; the window title names the file, marks unsaved changes with "*" and says why a
// save failed. Returns 0 when the window is closed, 1 when the file is refused (the reason on
// standard error) or no window opens.
int RunNotepad(const std::string& path);
