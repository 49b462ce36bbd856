// replayscreen: a replay watched as the game was played, at its own pace: the galaxy, the display,
// the marks and the sounds as they were (the frames are the game's own, played again from the
// record, replay_check.h). Space pauses and goes on, Right held plays four times as fast, Escape
// stops; on a touch screen buttons at the bottom right do the same ("Pause" or "Play", "4x" or "1x",
// "Leave"). A strip at the bottom right says so, and says when the replay is over or where it
// parts from the rules (it stops there, its last good frame shown). On a screen of another size
// than the game was played on, the galaxy is drawn as it was, shrunk or grown to fit. A screen
// (screen.h): the application runs a frame of it once a frame.
// Not here: reading the file (cli.h), the checks themselves (replay_check.h).
//
//   std::string why;
//   Ref<ReplayScreen> watch = WatchReplay(bytes, PromptScreen(), &why);   // null: why says why
//   app.Show(watch);                                                       // Escape: the prompt
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/replay_check.h"
#include "game/screen.h"

namespace orbivane {

class ReplayScreen : public Screen {
 public:
  static constexpr int kFast = 4;  // Right held: this many times the recorded pace

  // Watches the replay run opened (ReplayRun::Open); Escape leads to after, or, when after is
  // null, only makes stopped() true.
  ReplayScreen(std::unique_ptr<ReplayRun> run, Ref<Screen> after);

  std::string_view Name() const override { return "replay"; }
  // The game played again.
  Ref<game> Shown() const override { return run_->playing(); }
  // The touch screen's buttons, as drawn last (none elsewhere).
  std::vector<Button> Buttons() const override { return controls_; }

  const ReplayRun& run() const { return *run_; }
  bool paused() const { return paused_; }
  // Escape was held (with no screen to go to after).
  bool stopped() const { return stopped_; }
  // The replay's clock reached: ms since the game began, as the elapsed clock counts them.
  int64_t position() const { return position_; }

 protected:
  // The recorded frames whose time has come are played (each drawn over the one before), or the
  // last one is shown again; then the strip.
  Ref<Screen> Frame() override;

 private:
  void Play();
  void LayOutControls();
  void DrawStrip() const;

  std::unique_ptr<ReplayRun> run_;
  Ref<Screen> after_;
  int64_t position_ = 0;
  int32_t lastclock_ = 0;
  bool shown_ = false;   // a frame has been shown: Escape held now stops
  bool paused_ = false;
  bool fast_ = false;
  bool fastlatched_ = false;  // "4x" tapped on a touch screen, until "1x"
  std::vector<Button> controls_;
  bool over_ = false;    // the frame after the last one has been played
  bool stopped_ = false;
};

// A screen watching bytes, Escape leading to after (see ReplayScreen); null with *why (one line)
// when they are no replay to play.
Ref<ReplayScreen> WatchReplay(std::string_view bytes, Ref<Screen> after, std::string* why);

}  // namespace orbivane
