// colour-spaces: every conversion it prints comes back to the colour it started from (to within the
// one step that packing, which truncates, can lose), and each of its three mixes runs from the one
// colour to the other: RGB through the plain average, HSL through stronger colours, L*a*b* in even
// steps of lightness.
#include <gtest/gtest.h>

#include <cstdlib>

#include "colour/colour.h"
#include "run_example.h"
#include "strips.h"

using namespace orbivane;

namespace {

// True when every channel of a and b (packed RGB) is within d of the other's.
bool Near(uint32_t a, uint32_t b, int d) {
  for (int shift : {16, 8, 0})
    if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > d) return false;
  return true;
}

uint32_t At(const Ref<Pixmap>& p, int strip, int x) { return ReadPixel(p, x, strips::StripTop(strip) + 10) & 0xFFFFFF; }

float Saturation(uint32_t rgb) { return rgbtohsl(unpackrgb(rgb))[1]; }
float Lightness(uint32_t rgb) { return rgbtolab(unpackrgb(rgb))[0]; }

TEST(ColourSpaces, EveryConversionComesBack) {
  example::Run run;
  example::Start(COLOUR_SPACES, run);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 21u);  // per colour its name and nine spaces; the picture's line
  for (int c = 0; c < 2; ++c) {
    const std::string& name = run.lines[std::size_t(c * 10)];
    const uint32_t colour = c ? strips::kTo : strips::kFrom;
    ASSERT_EQ(name, c ? "#1E50E0" : "#E0301E");
    for (int k = 1; k < 10; ++k) {
      const std::string& line = run.lines[std::size_t(c * 10 + k)];
      const std::size_t at = line.find("back: #");
      ASSERT_NE(at, std::string::npos) << line;
      const uint32_t back = uint32_t(std::stoul(line.substr(at + 7), nullptr, 16));
      EXPECT_TRUE(Near(back, colour, 1)) << line;
    }
  }
  EXPECT_EQ(run.lines.back(), "OUT.png: the mixes");
}

TEST(ColourSpaces, EachMixRunsFromOneColourToTheOther) {
  example::Run run;
  example::Start(COLOUR_SPACES, run);
  ASSERT_EQ(run.status, 0);
  const Ref<Pixmap> p = run.Png("OUT.png");
  ASSERT_TRUE(p);
  ASSERT_EQ(PixmapWidth(p), strips::kWidth);
  ASSERT_EQ(PixmapHeight(p), strips::kHeight);
  const int last = strips::kWidth - 1, mid = last / 2;
  for (int i = 0; i < strips::kStrips; ++i) {
    EXPECT_TRUE(Near(At(p, i, 0), strips::kFrom, 1)) << "strip " << i << std::hex << " starts at " << At(p, i, 0);
    EXPECT_TRUE(Near(At(p, i, last), strips::kTo, 1)) << "strip " << i << std::hex << " ends at " << At(p, i, last);
    int label = 0;
    for (int x = 0; x < 200; ++x) label += ReadPixel(p, x, strips::StripTop(i) - 8) != strips::kBackground;
    EXPECT_GT(label, 10) << "strip " << i << " has a label above it";
  }
  uint32_t average = 0;
  for (int shift : {16, 8, 0})
    average |= (((strips::kFrom >> shift & 255) + (strips::kTo >> shift & 255)) / 2) << shift;
  EXPECT_TRUE(Near(At(p, 0, mid), average, 1)) << std::hex << At(p, 0, mid);
  EXPECT_GT(Saturation(At(p, 1, mid)), Saturation(At(p, 0, mid)) + 0.2f);
  const float l0 = Lightness(strips::kFrom), l1 = Lightness(strips::kTo);
  for (int q = 1; q < 4; ++q)
    EXPECT_NEAR(Lightness(At(p, 2, last * q / 4)), l0 + (l1 - l0) * float(q) / 4, 1.0f) << "quarter " << q;
}

}  // namespace
