// gamescreen: a game as a screen. It opens on the whole galaxy (camera.h, FitWhole), clear of the
// display's panels. Each frame runs the game's frame (program.h: rules, camera, display) and plays
// what it did (feedback.h); M switches the marks and S the sound, once a press; Escape held leaves
// for the seed prompt, which offers the same seed again. On a touch screen buttons do what a finger
// cannot: "Whole galaxy" (the middle button) and "Leave" (Escape) at the top right, "Mute" or
// "Unmute" (S: the sound and the phone's buzz alike) at the bottom right. Once the game is won the win card (wincard.h) sits over the galaxy: play the same galaxy again, a new
// seed, copy the result. The pointer on a panel, a button or the card never reaches the galaxy.
// Not here: the rules and the drawing of the galaxy (program.h, camera.h), the prompt (seedprompt.h).
//
//   app.Show(PlayScreen(u"atlas2"));      // a game on a seed, as if typed at the prompt
// Threads: the thread that runs the frames only.
#pragma once

#include <string_view>

#include <optional>
#include <vector>

#include "game/look.h"
#include "game/program.h"
#include "game/screen.h"
#include "game/wincard.h"

namespace orbivane {

class GameScreen : public Screen {
 public:
  explicit GameScreen(Ref<game> g) : g_(std::move(g)) {}

  std::string_view Name() const override { return "game"; }
  Ref<game> Shown() const override { return g_; }
  std::vector<Button> Buttons() const override;

 protected:
  void Layout() override;
  Ref<Screen> Frame() override;
  // The win card once the game is won: what the player chose on it.
  Ref<Screen> WinCardFrame();

 private:
  Ref<game> g_;
  std::vector<Box> covered_;      // the panels and the controls, drawn over the galaxy
  std::vector<Button> controls_;  // on a touch screen: leave, the whole galaxy, the sound
  std::optional<WinCard> card_;   // once won
  bool shown_ = false;  // a frame has been shown: Escape held now leaves
};

// A game on the seed typed (StartGame), as a screen.
Ref<Screen> PlayScreen(const String& typed);

}  // namespace orbivane
