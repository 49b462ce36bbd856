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
#include <functional>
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
#include "game/replay.h"
#include "input/mouse.h"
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
  std::optional<String> firstseed;  // taken by the next game in place of the prompt (--seed, --daily)
  bool firstrun = false;            // how to play comes first (NoteFirstRun)
  bool userecords = true;           // false: --no-records, the records file is never opened
  int scale = 0;                    // --scale: the drawing scale; 0 leaves it to ORBIVANE_SCALE or the desktop
  bool marks = false;               // --marks, switched by M in a game: shapes that tell the colours
  bool muted = false;               // --mute, ?mute=1 or the settings; switched by S in a game (feedback.h)
  std::optional<std::string> boardurl, boardname;  // --board, --name (boardplay.h)
  std::shared_ptr<board::BoardClient> board;       // the shared board; null when there is none
  std::shared_ptr<RecordStore> records;  // the wins so far; null while records are off
  Messages* messages = nullptr;          // where a setting that cannot be kept is said (KeepSetting)
  // How someone else opens a seed's galaxy (the page: its address with ?seed=); none: the command.
  std::function<std::string(const std::string& seed)> seedlink;
  std::optional<std::string> watch;      // --replay: the replay file to watch instead of playing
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

// Notes whether this is a player's first run (program().firstrun): the records, when they are
// open, hold no win; else (records off, or not open yet in the page) the settings note no win
// (kWonSetting). Call it after OpenRecords and OpenSettings.
void NoteFirstRun();
// The setting a win leaves behind, for the runs that cannot ask the records: "1" once won.
constexpr const char* kWonSetting = "game.won";

// ---- seeds -------------------------------------------------------------------------------------
// The seed for a (lower-cased) seed text: digits stay, every other code unit adds its decimal code,
// and the digit string is read with 32-bit wrap-around. A blank text takes |clock| mod 100000 and is
// replaced by that number's text.
int32_t seedfromtext(String& text);

// ---- one game ----------------------------------------------------------------------------------
// What a win was, as the records saw it when it came: its time, the seed's best before it and how
// many wins the seed has now (with this one). recorded is false when records are off.
struct WinResult {
  int32_t ms = 0;
  std::optional<int32_t> bestbefore;  // the seed's fastest win before this one; none: the first
  int64_t wins = 0;                   // wins of the seed, this one included
  bool recorded = false;
  // Faster than every win of the seed before it (so also the first).
  bool newbest() const { return !bestbefore || ms < *bestbefore; }
  // The seed's fastest win now.
  int32_t best() const { return bestbefore && *bestbefore < ms ? *bestbefore : ms; }
};

class game {
 public:
  Ref<map> galaxy;
  Ref<camera> view;
  Ref<player> you;
  String seedtext;        // the seed as played, shown on the display
  int32_t seedvalue = 0;  // what seeded the galaxy
  int32_t starttime = 0;  // clock when the game began
  int32_t lasttick = 0;   // clock after the last tick
  int32_t elapsed = 0;    // ms shown on the display; frozen once won
  bool won = false;
  bool ticked = false;    // a tick has run in this game
  std::vector<GameEvent> events;  // what the last frame did, in order (events.h)
  // Every frame played on the platform, from the first up to the one whose purchase or tick won
  // the game (replay.h); a win keeps it in the records.
  ReplayWriter recording{ReplayHeader{}};
  std::optional<WinResult> result;  // once won: what the win was (recordwin)

  // A game on a given galaxy: a camera on it, a new player owning the nearest world of each
  // colour, the seed of program(), the clock started now, and its recording begun on the logical
  // screen open now.
  explicit game(Ref<map> g);
  // The same for a replay: the seed and start clock it recorded; nothing is read from the
  // platform or program(), so checks may run on several threads at once.
  game(Ref<map> g, String seed, int32_t seedvalue, int32_t start);

  // One frame: clear, victory, the clock, at most one tick, camera on the frame's mouse state (with the galaxy drawn,
  // marked when program().marks says so, and a purchase on a click), heads-up display. The frame that first sees the victory records
  // the win. What happened is in events, and what the frame read goes to the recording. Showing the frame, pacing and Escape
  // are the frame loop's (app.h).
  void frame();
  // One frame of a replay: the same rules, on the clocks and input the record holds instead of the
  // platform's, drawn on the logical screen when draw is set (a check draws nothing and reads no
  // module state). Empty when the record agrees with the rules; else what differs, one line
  // without the frame ("no tick where one is due", "the click buys world 3, the replay says world 5").
  std::string replayframe(const ReplayFrame& in, bool draw);
  // The screen was laid out (a screen entered, resized or turned): at the next frame, before its
  // rules, the view opens on the whole galaxy on the logical screen clear of covered (the boxes
  // drawn over the galaxy), with zoom limits around it (camera.h FitWhole), and the pointer on
  // covered hovers and buys nothing.
  void LayOut(std::vector<Box> covered);
  // At the next frame, before its rules, the view goes back to the opening view (a control).
  void GoHome();
  // Clears and draws the galaxy and the display as they are now, changing nothing (a paused replay).
  // A replay's frames, and this, draw the galaxy as its frame was laid out, fitted to the screen.
  void redraw() const;
  // The recording so far as a replay file (replay.h): won, at the frozen time, once the game is won.
  std::string replay() const;
  // Keeps the win (seed, elapsed time, replay) in the records, if they are on, sends it to the
  // shared board, if there is one (boardplay.h), and says what it was.
  WinResult recordwin() const;
  // Notes a buy, or a refused one, of the frame's click; ownedbefore: worlds owned before it.
  void NoteClick(const MouseState& m, int ownedbefore);
  // Draws the two panels, the resources (each line with its colour's mark when marks are on), the
  // elapsed time and the seed text.
  void drawhud() const;

 private:
  enum class Mode { Live, Replay, Check };
  std::string play(ReplayFrame& in, Mode mode);

  std::optional<std::vector<Box>> layout_;  // LayOut's, for the next frame
  int32_t screenw_ = 0, screenh_ = 0;       // the logical screen the last frame was laid out on
  bool home_ = false;                       // GoHome's, for the next frame
};

// Today's galaxy: the seed of the UTC date now, "2027-01-03". It is a seed like any typed one.
String TodaysSeed();

// The display's two panels on the logical screen now: the resources and the clock at the top left,
// the seed at the bottom left.
std::vector<Box> HudPanels();

// The galaxy of a seed value, as every game generates it (one generation at a time, since it
// draws from the program's one random generator: callable from any thread).
Ref<map> GenerateGalaxy(int32_t seedvalue);

// A game on the seed typed: the seed text becomes it lower-cased (or a number from the clock when
// blank), seeds the generator, and a galaxy is generated from it.
Ref<game> StartGame(const String& typed);

// Seconds with two decimals, "seconds.hundredths" (cut, not rounded): 83456 ms gives "83.45". The
// game writes every time this way, with " s" after it, so that nobody reads it as minutes.
String elapsedtext(int32_t ms);

}  // namespace orbivane
