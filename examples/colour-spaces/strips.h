// The two colours colour-spaces mixes and where its picture puts each mix, shared with its test.
#pragma once

#include <cstdint>

namespace strips {

constexpr uint32_t kFrom = 0xE0301E, kTo = 0x1E50E0;  // packed RGB: a warm red and a blue
constexpr int kWidth = 512, kLabelH = 20, kStripH = 36, kGap = 8;
constexpr int kStrips = 3;  // RGB, HSL, Lab, top to bottom
constexpr int kHeight = kGap + kStrips * (kLabelH + kStripH + kGap);
constexpr uint32_t kBackground = 0xFF1D2433;

// The top row of strip i's colours (its label is above it).
constexpr int StripTop(int i) { return kGap + i * (kLabelH + kStripH + kGap) + kLabelH; }

}  // namespace strips
