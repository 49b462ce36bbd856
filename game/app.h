// app: the game as the platform runs it. The App holds the screen up now (screen.h) and runs one
// frame of it each frame; the screen answers which comes next. The first screen is a game on the
// command line's seed (program().firstseed) if there is one, else the seed prompt
// (seedprompt.h), with how to play over it on a first run (program().firstrun, howtoplay.h); the
// prompt leads to a game (gamescreen.h), Escape back to the prompt. A close
// request ends it from any screen. No screen has a loop of its own: the platform shows each frame
// and paces the loop (RunFrames in platform/graphics.h).
//
//   App app;                                    // after StartUp and OpenRecords
//   RunFrames([&app] { return app.Step(); });   // returns once the window was closed
//   app.Show(PromptScreen());                   // from outside (the page's Back button)
//
// Tests run it on the headless backend, frame by frame (StepFrame) or to the end (RunFrames).
#pragma once

#include "game/program.h"
#include "game/screen.h"

namespace orbivane {

class App {
 public:
  // Starts at the first screen: a game on the command line's seed, else the prompt (how to play
  // over it on a first run).
  App() = default;
  // Starts at the screen given.
  explicit App(Ref<Screen> first) : pending_(std::move(first)) {}

  // One frame of the screen up; false once the window was asked to close (nothing is drawn
  // then). A screen that answers another hands over at once: the new screen's frame, on the same
  // input less its presses and releases (ClearFrameInput), is the one shown. Wins that could not
  // be written yet are tried again, once a frame.
  bool Step();
  // The screen up now; null before the first frame.
  const Ref<Screen>& screen() const { return screen_; }
  // The game the screen up shows; null elsewhere (at the seed prompt).
  Ref<game> current() const { return screen_ ? screen_->Shown() : nullptr; }
  // Goes to next at the next frame, in place of the screen up then.
  void Show(Ref<Screen> next) { pending_ = std::move(next); }

 private:
  // The screen to start at.
  Ref<Screen> First() const;
  // Makes next the screen up, from the middle of a frame.
  void Enter(Ref<Screen> next);

  Ref<Screen> screen_;
  Ref<Screen> pending_;
  bool shown = false;  // a frame has been shown: the close request is due
};

}  // namespace orbivane
