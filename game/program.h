// program: the game itself. Start-up (embedded font, window), the process-wide state, seeds, and one
// game: a galaxy from the seed and its frame (rules, mouse, camera, heads-up display).
// Not here: the window backend (main.cpp installs it), the screens one after another (app.h), the
// seed prompt (seedprompt.h), the galaxy and the view (galaxy.h, camera.h).
//
//   std::string why;
//   SetBackend(MakeSdlBackend(&why));
//   if (!StartUp(&why)) ...           // no display mode or no window: why says so
//   OpenRecords(std::cerr);           // wins are kept from here on, unless --no-records
//   App app;                          // app.h: the prompt, then games, until the window closes
//   RunFrames([&app] { return app.Step(); });
//
// Tests drive the same code on the headless backend: a game is a value whose frames they step one
// at a time (StepFrame with game::frame) on the virtual clock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "font/font.h"
#include "game/camera.h"
#include "game/events.h"
#include "game/galaxy.h"
#include "game/look.h"
#include "game/records.h"
#include "runtime/strings.h"

namespace orbivane {

namespace board {
class BoardClient;
}

// ---- process-wide state --------------------------------------------------------------------------
struct ProgramState {
  Ref<Font> font;           // loaded at start-up; the seed prompt's caption font
  String seedtext;          // shown after "Seed: ", pre-fills the next prompt; lower case
  int32_t seedvalue = 0;    // what seeded the generator for the current game
  std::optional<String> firstseed;  // taken by the next game in place of the prompt (--seed)
  bool userecords = true;           // false: --no-records, the records file is never opened
  int scale = 0;                    // --scale: the drawing scale; 0 leaves it to ORBIVANE_SCALE or the desktop
  bool marks = false;               // --marks, switched by M in a game: shapes that tell the colours
  bool muted = false;               // --mute, ?mute=1 or the settings; switched by S in a game (feedback.h)
  std::optional<std::string> boardurl, boardname;  // --board, --name (boardplay.h)
  std::shared_ptr<board::BoardClient> board;       // the shared board; null when there is none
  std::shared_ptr<RecordStore> records;  // the wins so far; null while records are off
};
ProgramState& program();
void ResetProgram();

// ---- start-up ----------------------------------------------------------------------------------
// Registers and loads the embedded font (once; later calls keep the loaded one). Needs no window.
void LoadGameFont();
// LoadGameFont, sets the drawing scale of --scale (if given), titles the window, gives it the icon
// (icon.h) and opens it at the last display mode less 192 x 128 window pixels: a logical screen that
// many pixels divided by the drawing scale, on which the game lays itself out. False, with a
// one-line reason, when there is no display mode or no window.
bool StartUp(std::string* why);
// Opens the records (RecordsPath) for the games to come unless --no-records said not to; problems
// are one line each on messages, and leave records off.
void OpenRecords(Messages& messages);

// ---- seeds -------------------------------------------------------------------------------------
// The seed for a (lower-cased) seed text: digits stay, every other code unit adds its decimal code,
// and the digit string is read with 32-bit wrap-around. A blank text takes |clock| mod 100000 and is
// replaced by that number's text.
int32_t seedfromtext(String& text);

// ---- one game ----------------------------------------------------------------------------------
class game {
 public:
  Ref<map> galaxy;
  Ref<camera> view;
  Ref<player> you;
  int32_t starttime = 0;  // clock when the game began
  int32_t lasttick = 0;   // clock after the last tick
  int32_t elapsed = 0;    // ms shown on the display; frozen once won
  bool won = false;
  bool ticked = false;    // a tick has run in this game
  std::vector<GameEvent> events;  // what the last frame did, in order (events.h)

  // A game on a given galaxy: a camera on it, a new player owning the nearest world of each
  // colour, the clock started now.
  explicit game(Ref<map> g);

  // One frame: clear, victory, the clock, at most one tick, camera on the frame's mouse state (with the galaxy drawn,
  // marked when program().marks says so, and a purchase on a click), heads-up display. The frame that first sees the victory records
  // the win. What happened is in events. Showing the frame, pacing and Escape are the frame loop's (app.h).
  void frame();
  // Keeps the win (seed, elapsed time) in the records, if they are on.
  void recordwin() const;
  // Notes a buy, or a refused one, of the frame's click; ownedbefore: worlds owned before it.
  void NoteClick(int ownedbefore);
  // Draws the two panels, the resources (each line with its colour's mark when marks are on), the
  // elapsed time and the seed text.
  void drawhud() const;
};

// The display's two panels on the logical screen now: the resources and the clock at the top left,
// the seed at the bottom left.
std::vector<Box> HudPanels();

// A game on the seed typed: the seed text becomes it lower-cased (or a number from the clock when
// blank), seeds the generator, and a galaxy is generated from it.
Ref<game> StartGame(const String& typed);

// Seconds with two decimals, "seconds.hundredths" (cut, not rounded): 83456 ms gives "83.45". The
// game writes every time this way, with " s" after it, so that nobody reads it as minutes.
String elapsedtext(int32_t ms);

}  // namespace orbivane
