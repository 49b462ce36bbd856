// seedprompt: the first screen of every game. A one-line text field pre-filled with the last seed
// under a caption, and the best time for the seed typed under it; the player types a seed and holds
// Enter, and a game on it comes next (gamescreen.h). Under them today's galaxy (its seed is the
// UTC date, "2027-01-03": Tab or a click or tap on its line fills it in) and a hint, "F1: how to
// play" (howtoplay.h). Ctrl+V pastes from the system clipboard (the field's own paste). A screen (screen.h): the application runs a
// frame of it once a frame. Escape does nothing here.
// Not here: what the seed becomes (program.h), the records themselves (records.h).
//
//   App app(PromptScreen());          // the prompt, offering the last seed (program().seedtext)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "font/font.h"
#include "game/look.h"
#include "game/records.h"
#include "game/screen.h"
#include "runtime/strings.h"
#include "widgets/textfield.h"

namespace orbivane {

class seedprompt : public Screen {
 public:
  // A prompt pre-filled with text and the cursor after it.
  explicit seedprompt(const String& text);

  std::string_view Name() const override { return "prompt"; }
  bool WantsTextInput() const override { return true; }
  std::vector<Button> Buttons() const override;

  // The seed as typed so far.
  const String& text() const { return field->text; }
  // Enter has confirmed the seed: the frame that saw it answered a game on it.
  bool confirmed() const { return confirmed_; }

 protected:
  // The field in the middle of the screen; a resized or turned screen moves it there with its
  // text, cursor and undo history.
  void Layout() override;
  // Draws the strip and the caption, updates (on the frame's input) and draws the field, then the
  // best line, today's line and the hint, and today's board. Once Enter confirms the seed, a game
  // on it (PlayScreen): that frame is not meant to be shown, the game's first frame takes its
  // place. F1 or the hint: how to play (howtoplay.h), then back here; Tab or today's line: today's
  // seed in the field.
  Ref<Screen> Frame() override;

 private:
  void LayOutLinks();
  // Today's seed in the field, the cursor after it; undo brings back what was there.
  void FillToday();
  // Where files come through the player (the page): Ctrl+O or the replay line opens the picker, and
  // a replay picked or dropped is watched (replayscreen.h), then back here. The screen watching it,
  // or null with the reason shown under the replay line.
  Ref<Screen> WatchHandedReplay();

  String today_;           // today's seed: the UTC date, "2027-01-03"
  Button todaylink_, helplink_;
  Button replaylink_;       // at the bottom, where there is a file picker
  String replaywhy_;        // why the last file handed over is no replay to watch
  int32_t boardrow_ = 0;   // where today's board starts
  int32_t W = 0, H = 0;  // the logical screen the prompt is laid out for
  Ref<textfield> field;
  Ref<Font> font;  // the caption's
  int64_t before_enter = -1;
  std::optional<String> bestfor;  // the text the best line was looked up for
  const RecordStore* bestfrom = nullptr;  // in these records (they may open while the prompt is up)
  String best;
  bool confirmed_ = false;
};

// The seed prompt offering the last seed played (program().seedtext).
Ref<Screen> PromptScreen();

// The line the prompt shows under its field for the text typed: "Best: 83.45 s (3 wins)" for the
// seed it makes (lower case), empty for a blank text, a seed with no win, or records off.
String BestLine(const String& typed);
// Why the seed prompt could not have taken text, as typed or as pre-filled after a game (lower
// case): a character it does not accept, or more than its one line holds in the default font.
// Empty when it could. Measures with the default font, so load it first.
std::string SeedRefusal(const String& text);

}  // namespace orbivane
