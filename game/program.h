// program: the game itself. Start-up (embedded font, window), then games forever: the seed prompt,
// a galaxy from the seed, and the frame loop (rules, mouse, camera, heads-up display, pacing) until
// Escape is held. A close request ends the program from any screen.
// Not here: the window backend (main.cpp installs it), the galaxy and the view (galaxy.h, camera.h).
//
//   std::string why;
//   SetBackend(MakeSdlBackend(&why));
//   if (!StartUp(&why)) ...           // no display mode or no window: why says so
//   OpenRecords(std::cerr);           // wins are kept from here on, unless --no-records
//   RunGames();                       // never returns; EndProgram on a close request
//
// Tests drive the same code on the headless backend: a game is a value they can step frame by frame
// (game::frame), and EndProgram there throws ProgramEnded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "font/font.h"
#include "game/camera.h"
#include "game/galaxy.h"
#include "game/records.h"
#include "runtime/strings.h"

namespace orbivane {

// ---- process-wide state --------------------------------------------------------------------------
struct ProgramState {
  Ref<Font> font;           // loaded at start-up; the seed prompt's caption font
  String seedtext;          // shown after "Seed: ", pre-fills the next prompt; lower case
  int32_t seedvalue = 0;    // what seeded the generator for the current game
  std::optional<String> firstseed;  // taken by the next game in place of the prompt (--seed)
  bool userecords = true;           // false: --no-records, the records file is never opened
  std::shared_ptr<RecordStore> records;  // the wins so far; null while records are off
};
ProgramState& program();
void ResetProgram();

// ---- start-up ----------------------------------------------------------------------------------
// Registers and loads the embedded font (once; later calls keep the loaded one). Needs no window.
void LoadGameFont();
// LoadGameFont, then titles the window, gives it the icon (icon.h) and opens it at the last display mode less 192 x 128. False,
// with a one-line reason, when there is no display mode or no window.
bool StartUp(std::string* why);
// Opens the records (RecordsPath) for the games to come unless --no-records said not to; problems
// are one line each on messages, and leave records off.
void OpenRecords(std::ostream& messages);

// ---- seeds -------------------------------------------------------------------------------------
// The seed for a (lower-cased) seed text: digits stay, every other code unit adds its decimal code,
// and the digit string is read with 32-bit wrap-around. A blank text takes |clock| mod 100000 and is
// replaced by that number's text.
int32_t seedfromtext(String& text);
// The seed prompt: a one-line field pre-filled with text under a caption (and the best line under
// it), in its own frame loop until Enter is held; returns the field's text then. Escape does nothing there; a close request
// ends the program.
String askseed(const String& text);
// The line the prompt shows under its field for the text typed: "Best: 83:45 s (3 wins)" for the
// seed it makes (lower case), empty for a blank text, a seed with no win, or records off.
String BestLine(const String& typed);
// Why the seed prompt could not have taken text, as typed or as pre-filled after a game (lower
// case): a character it does not accept, or more than its one line holds in the default font.
// Empty when it could. Measures with the default font, so load it first.
std::string SeedRefusal(const String& text);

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

  // A game on a given galaxy: a camera on it, a new player owning the nearest world of each
  // colour, the clock started now.
  explicit game(Ref<map> g);

  // One pass of the frame loop: 1 when Escape was held (the game is over), else 0. Ends the program
  // on a close request. The frame that first sees the victory records the win.
  int32_t frame();
  // Keeps the win (seed, elapsed time) in the records, if they are on.
  void recordwin() const;
  // Draws the two panels, the resources, the elapsed time and the seed text.
  void drawhud() const;
};

// Game loop steps before the frame loop: the prompt (or the waiting firstseed, taken once), the
// seed, a galaxy from it.
Ref<game> NewGame();
// Games forever: prompt, galaxy, frame loop until Escape. Leaves only through EndProgram.
[[noreturn]] void RunGames();

// "seconds:hundredths", hundredths with two digits: 83456 ms gives "83:45".
String elapsedtext(int32_t ms);

}  // namespace orbivane
