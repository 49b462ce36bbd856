// app: the game as the platform runs it. One frame step moves between the screens: the seed prompt
// (seedprompt.h), then a game on the seed typed (program.h) until Escape is held, then the prompt
// again, offering the same seed; a close request ends it from any screen. No screen has a loop of
// its own: the platform shows each frame and paces the loop (RunFrames in platform/graphics.h).
// During a game the key M switches the marks (program().marks, marks.h) on and off, once a press,
// and S the sound (feedback.h); each frame's events start their sounds.
//
//   App app;                                    // after StartUp and OpenRecords
//   RunFrames([&app] { return app.Step(); });   // returns once the window was closed
//
// Tests run it on the headless backend, frame by frame (StepFrame) or to the end (RunFrames).
#pragma once

#include "game/program.h"
#include "game/seedprompt.h"

namespace orbivane {

class App {
 public:
  // One frame of whichever screen is up; false once the window was asked to close (nothing is
  // drawn then). What ended the frame before comes first: Escape held after a game's frame starts
  // the next game at the prompt, and a close request ends the program. The first game takes the
  // seed given on the command line (program().firstseed), if any, instead of the prompt. Wins that
  // could not be written yet are tried again, once a frame.
  bool Step();
  // The game being played; null while the seed prompt is up.
  const Ref<game>& current() const { return playing; }

 private:
  // The prompt's frame, and a game on its seed once it is confirmed; false while it is still up.
  bool Prompt();

  Ref<seedprompt> prompt;
  Ref<game> playing;
  bool shown = false;  // a frame has been shown: the tests that end it are due
  bool mheld = false;  // M was down at the last frame
  bool sheld = false;  // S was down at the last frame
};

}  // namespace orbivane
