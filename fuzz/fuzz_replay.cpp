// The replay reader and the re-simulation on arbitrary bytes: each input as it came and again with
// its checksum made right (so that mutations reach the header's fields and the frames). A file reads
// or is refused with one line; what reads writes back to a file that reads to the same replay (and
// is written alike again); the verdict on it is a consistent win at a time, or a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "game/replay.h"
#include "game/replay_check.h"

using namespace orbivane;

namespace {

// Frames re-simulated at most, so that one input takes well under a second.
constexpr int64_t kMostFrames = 20000;

void Check(const std::string& bytes) {
  std::string why;
  const std::optional<Replay> r = ReadReplay(bytes, &why);
  FUZZ_CHECK(r.has_value() == why.empty(), "a replay reads, or says why not");
  FUZZ_CHECK(r || why.find('\n') == std::string::npos, "the reason is one line");
  if (r) {
    FUZZ_CHECK(r->frames.size() == r->header.frames, "every frame the header counts");
    FUZZ_CHECK(r->frames.size() * 4 <= bytes.size() * 8, "frames bounded by the bits");
    const std::string again = WriteReplay(*r);
    std::string whyagain;
    const std::optional<Replay> back = ReadReplay(again, &whyagain);
    FUZZ_CHECK(back.has_value(), "what was read writes back to a replay that reads");
    FUZZ_CHECK(back->header == r->header, "the header reads back as written");
    FUZZ_CHECK(back->frames.size() == r->frames.size(), "every frame reads back");
    FUZZ_CHECK(WriteReplay(*back) == again, "written twice, the same bytes");
  }
  const ReplayVerdict v = VerifyReplay(bytes, kMostFrames);
  FUZZ_CHECK(v.won == v.reason.empty(), "a win, or the reason it is none");
  FUZZ_CHECK(v.reason.find('\n') == std::string::npos, "the reason is one line");
  FUZZ_CHECK(!v.won || (r && r->header.won && v.ms == r->header.ms && v.ms >= 0), "a win at the time it says");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  if (size >= 8) {
    std::string sealed = bytes;
    const uint32_t crc = Crc32(std::string_view(sealed).substr(0, size - 4));
    for (int i = 0; i < 4; ++i) sealed[size - 4 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
    if (sealed != bytes) Check(sealed);
  }
  return 0;
}
