// seedprompt: the first screen of every game. A one-line text field pre-filled with the last seed
// under a caption, and the best time for the seed typed under it; the player types a seed and holds
// Enter. A screen is a frame step: the application (app.h) calls frame() once a frame and the
// platform shows the frame and paces the loop. Escape does nothing here.
// Not here: what the seed becomes (program.h), the records themselves (records.h).
//
//   seedprompt prompt(program().seedtext);
//   ... once a frame: if (prompt.frame()) StartGame(prompt.text());
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "font/font.h"
#include "game/records.h"
#include "runtime/strings.h"
#include "widgets/textfield.h"

namespace orbivane {

class seedprompt {
 public:
  // A prompt for the window open now, pre-filled with text and the cursor after it.
  explicit seedprompt(const String& text);

  // One frame: clears, draws the strip and the caption, updates (on the frame's input) and draws the
  // field, then the best line. 1 once Enter has confirmed the seed: the frame that sees it is not
  // meant to be shown (the game's first frame takes its place), else 0.
  int32_t frame();
  // The seed as typed so far.
  const String& text() const { return field->text; }

 private:
  int32_t W, H;  // the logical screen the prompt is laid out for
  uint32_t screen;  // its ScreenGeneration: a resized or rotated screen re-lays the prompt
  Ref<textfield> field;
  Ref<Font> font;  // the caption's
  int64_t before_enter = -1;
  std::optional<String> bestfor;  // the text the best line was looked up for
  const RecordStore* bestfrom = nullptr;  // in these records (they may open while the prompt is up)
  String best;
};

// The line the prompt shows under its field for the text typed: "Best: 83:45 s (3 wins)" for the
// seed it makes (lower case), empty for a blank text, a seed with no win, or records off.
String BestLine(const String& typed);
// Why the seed prompt could not have taken text, as typed or as pre-filled after a game (lower
// case): a character it does not accept, or more than its one line holds in the default font.
// Empty when it could. Measures with the default font, so load it first.
std::string SeedRefusal(const String& text);

}  // namespace orbivane
