#include "board/replay_check.h"

namespace orbivane::board {

namespace {

// FIXME: the game has no replay reader or re-simulation yet. Until it has, the board refuses every
// replay (it keeps no win it cannot check) and serves its boards as they are.
class NoReplayCheck final : public Verifier {
 public:
  Verdict Verify(std::string_view, int64_t) const override {
    Verdict v;
    v.reason = "this board cannot check replays yet";
    return v;
  }
  int formatversion() const override { return 0; }
};

}  // namespace

std::unique_ptr<Verifier> MakeReplayCheck() { return std::make_unique<NoReplayCheck>(); }

}  // namespace orbivane::board
