// verifier: what the board asks of a replay before it keeps a win: re-simulate it under the game's
// own rules and say whether it is a win, and in what time. The board trusts nothing else a client
// sends: the seed, the time and the frame count all come from the re-simulation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbivane::board {

struct Verdict {
  bool won = false;       // a consistent win; else reason says why not
  std::string reason;     // one line, for the player (the 422 answer)
  std::string seed;       // seed text as played
  int32_t seedvalue = 0;  // what it seeded the generator with
  int32_t ms = 0;         // the time the re-simulated clock stopped at
  int64_t frames = 0;     // frames re-simulated
  std::string version;    // the program version that recorded it
  // The game played, without what changes nothing in it (the program version, the drawing scale,
  // where the clock happened to stand at the start): two replays of one game have the same. The
  // board keeps one replay per identity; empty, the replay's own bytes stand for it.
  std::string identity;
};

class Verifier {
 public:
  virtual ~Verifier() = default;
  // Re-simulates replay, at most maxframes frames (a longer one is refused unplayed, or stopped
  // there). Safe to call from several threads at once; never throws for a bad replay.
  virtual Verdict Verify(std::string_view replay, int64_t maxframes) const = 0;
  // The newest replay format it reads.
  virtual int formatversion() const = 0;
};

}  // namespace orbivane::board
