// replay_check: the board's verifier on the game's own re-simulation of a replay (game/replay_check.h):
// the verdict, the verified time, and the game's identity, so that one game is kept once however
// its file is dressed (another program version, scale or start clock).
#pragma once

#include <memory>

#include "verifier.h"

namespace orbivane::board {

// The verifier orbivane-board runs with.
std::unique_ptr<Verifier> MakeReplayCheck();

}  // namespace orbivane::board
