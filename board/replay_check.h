// replay_check: the board's verifier on the game's own re-simulation of a replay.
#pragma once

#include <memory>

#include "verifier.h"

namespace orbivane::board {

// The verifier orbivane-board runs with.
std::unique_ptr<Verifier> MakeReplayCheck();

}  // namespace orbivane::board
