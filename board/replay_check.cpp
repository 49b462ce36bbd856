#include "board/replay_check.h"

#include "game/replay.h"
#include "game/replay_check.h"

namespace orbivane::board {

namespace {

// The replay with what changes nothing in its game set to one value: no program version, scale 1,
// the clock started at 0 (every clock moved with it, as 32-bit clocks wrap), the marks and the
// sound key off (they change only the drawing and the sound). Its file is the game's identity.
std::string Identity(std::string_view bytes) {
  std::optional<Replay> r = ReadReplay(bytes, nullptr);
  if (!r) return {};
  const uint32_t start = static_cast<uint32_t>(r->header.starttime);
  r->header.version.clear();
  r->header.scale = 1;
  r->header.starttime = 0;
  for (ReplayFrame& f : r->frames) {
    f.start = static_cast<int32_t>(static_cast<uint32_t>(f.start) - start);
    f.aftertick = static_cast<int32_t>(static_cast<uint32_t>(f.aftertick) - start);
    f.marks = false;
    f.keys &= static_cast<uint8_t>(~(kReplayKeyMarks | kReplayKeySound));
  }
  return WriteReplay(*r);
}

class GameReplayCheck final : public Verifier {
 public:
  Verdict Verify(std::string_view replay, int64_t maxframes) const override {
    const ReplayVerdict v = VerifyReplay(replay, maxframes);
    Verdict out{v.won, v.reason, v.seedtext, v.seedvalue, v.ms, v.frames, v.version, {}};
    if (out.won) out.identity = Identity(replay);
    return out;
  }
  int formatversion() const override { return kReplayFormat; }
};

}  // namespace

std::unique_ptr<Verifier> MakeReplayCheck() { return std::make_unique<GameReplayCheck>(); }

}  // namespace orbivane::board
