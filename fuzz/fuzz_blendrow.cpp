// Rows of pixels in any catalogue mode (or a careless mode of a user's own), with any strength and
// default flags word, blended in place or onto another row, through the vector kernels or the
// one-pixel-at-a-time ones: every pixel equals blendargb's result for it.
#include <cstdint>
#include <vector>

#include "colour/blend.h"
#include "fuzz/fuzz_check.h"

using namespace orbivane;

namespace {

// Channels far outside 0..255, which the row must clamp as blendargb does.
void Careless(int sr, int sg, int sb, int dr, int, int, int& r, int& g, int& b) {
  r = sr * 300 - dr;
  g = -sg;
  b = sb == 7 ? 2147483647 : sb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  ResetBlendModule();
  const std::size_t index = in.ConsumeIntegralInRange<std::size_t>(0, kBlendModeCount);
  setblendmode(index < kBlendModeCount ? blendmodes()[index].mode : Careless, fuzz::Int(in, -1, 31));
  const int strength = fuzz::Int(in, -2, 600);
  const int flags = in.ConsumeBool() ? -1 : fuzz::Int(in, -1, 31);
  blendmodule().simd = in.ConsumeBool();
  const bool inplace = in.ConsumeBool();

  std::vector<uint32_t> src, dst;
  while (in.remaining_bytes() >= 8 && src.size() < 4096) {
    src.push_back(in.ConsumeIntegral<uint32_t>());
    dst.push_back(in.ConsumeIntegral<uint32_t>());
  }
  std::vector<uint32_t>& target = inplace ? src : dst;
  std::vector<uint32_t> want(target.size());
  for (std::size_t i = 0; i < want.size(); ++i) want[i] = blendargb(src[i], target[i], strength, flags);
  blendargbrow(src.data(), target.data(), target.size(), strength, flags);
  FUZZ_CHECK(target == want, "a row equals blendargb pixel by pixel");
  ResetBlendModule();
  return 0;
}
