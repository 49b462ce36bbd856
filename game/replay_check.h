// replay_check: a replay (replay.h) played again on its own galaxy under the game's own rules, and
// the verdict on it: is it a consistent win, and in what time. `orbivane --verify FILE` prints it,
// a shared board keeps a win only on it, and `orbivane --replay FILE` watches a ReplayRun.
// Needs no window and draws nothing when checking; links with the game's library (orbivane_game).
//
//   const ReplayVerdict v = VerifyReplay(bytes);     // bytes: the file, as read
//   if (v.won) ...v.seedtext, v.ms...                // the verified time
//   else ...v.reason...                              // one line: why not
//
// A consistent win: the file reads (replay.h), its seed value is that of its seed text, the clocks
// never go back, frames are at least kMinFrameMillis (30 ms) apart, a tick runs exactly where the
// game runs one (the first frame, then at least 500 ms after the clock read after the last), every
// purchase the replay records is the one its click makes under the rules (none where the click buys
// nothing), the game is not won before the last frame, and the frame after the last one sees every
// world owned at the elapsed time the replay says. The time is the re-simulated one, never a number
// taken from the file on trust.
// Threads: VerifyReplay and a ReplayRun that does not draw touch no module state (the galaxy is
// generated one at a time, program.h): call them from any number of threads at once.
// Cost: a three-minute game re-simulates in well under 50 ms of CPU (bench/game/replay_bench).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/program.h"
#include "game/replay.h"

namespace orbivane {

// ---- the verdict -------------------------------------------------------------------------------
struct ReplayVerdict {
  bool won = false;       // a consistent win; else reason says why not
  std::string reason;     // one line, e.g. "frame 812: the click buys world 3, the replay says world 5"
  std::string seedtext;   // the seed as played (from the file; empty when it does not read)
  int32_t seedvalue = 0;  // what seeded the generator
  int32_t ms = 0;         // the verified time: the elapsed clock as the re-simulated display froze it
  int64_t frames = 0;     // frames re-simulated
  std::string version;    // the program version that recorded it
};

// Re-simulates bytes as a replay and says whether it is a consistent win. maxframes > 0 refuses a
// replay of more frames unplayed. Never throws for bad bytes; memory stays that of one game.
ReplayVerdict VerifyReplay(std::string_view bytes, int64_t maxframes = 0);

// ---- playing one again, frame by frame ---------------------------------------------------------
class ReplayRun {
 public:
  // Reads the replay's header (a copy of bytes is kept), checks its seed and starts a game on the
  // galaxy of its seed at its start clock. False with error() when it cannot.
  bool Open(std::string_view bytes);
  // Plays the next recorded frame, drawn on the logical screen when draw is set. False after the
  // last frame, or when the file is damaged there or the record and the rules part (error() says
  // where and how; the game stays as that frame left it).
  bool Next(bool draw);
  // Plays the frame after the last one, which sees the victory: nothing done in it, the pointer where
  // it was, kMinFrameMillis later. False (nothing played) unless done() and every world is owned.
  bool Victory(bool draw);
  // Every frame was played, and none parted from the rules.
  bool done() const { return error_.empty() && game_ && !ahead_ && unread_.empty(); }
  // The frame Next plays, read ahead; null after the last one or at damage.
  const ReplayFrame* upcoming() const { return ahead_ ? &next_ : nullptr; }

  const ReplayHeader& header() const { return reader_.header(); }
  // The game being played again (null before Open succeeded).
  const Ref<game>& playing() const { return game_; }
  // The last frame played.
  const ReplayFrame& last() const { return last_; }
  uint32_t played() const { return played_; }
  // Empty, or one line: what is wrong with the file, or "frame N: ..." where it parts from the rules.
  const std::string& error() const { return error_; }

 private:
  std::string CheckClock(const ReplayFrame& f) const;
  void ReadAhead();

  std::string bytes_;
  ReplayReader reader_;
  Ref<game> game_;
  ReplayFrame last_, next_;
  bool ahead_ = false;    // next_ holds the frame Next plays
  std::string unread_;    // the damage found reading ahead, said when Next gets there
  uint32_t played_ = 0;
  int64_t elapsed_ = 0;  // the clock since the start, without wrapping around
  std::string error_;
};

}  // namespace orbivane
