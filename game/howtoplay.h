// howtoplay: the card that teaches the game: the goal, what the numbers on the worlds and their
// white or grey mean, buying, worlds that join by themselves, zoom, drag and the whole galaxy,
// leaving a game, the marks and the sound; with a touch screen's words on a phone. It is a screen
// over the one it came from: Enter, Escape, Space or F1, a click or a tap (each let go, having
// gone down while the card was up) goes back there. The App shows it first on a first run
// (program().firstrun), and the seed prompt on F1 or its hint line.
// Not here: the prompt (seedprompt.h), the rules themselves (galaxy.h).
//
//   return HowToPlayScreen(self);      // from a screen's frame: the card, then back to self
//
// Threads: the thread that runs the frames only.
#pragma once

#include <string_view>
#include <vector>

#include "game/look.h"
#include "game/screen.h"

namespace orbivane {

class HowToPlay : public Screen {
 public:
  explicit HowToPlay(Ref<Screen> back) : back_(std::move(back)) {}
  std::string_view Name() const override { return "howtoplay"; }

  // The card's paragraphs for a keyboard and mouse, or for a touch screen; the first is the title.
  static std::vector<String> Paragraphs(bool touch);

 protected:
  void Layout() override;
  Ref<Screen> Frame() override;

 private:
  // A key or the button that went down while the card was up and has come up again.
  bool Dismissed();

  Ref<Screen> back_;
  Box box_;
  std::vector<CardLine> lines_;          // wrapped to the card; blank lines between paragraphs
  std::vector<int> pressed_;             // keys (and button 1 as -1) gone down while up
};

// The card, then back to the screen given.
Ref<Screen> HowToPlayScreen(Ref<Screen> back);

}  // namespace orbivane
