// font-set: the set loads with its pages and kerning, kerning makes the line narrower, the two
// characters DejaVu Sans lacks are named, and the picture has the line in each row, the fallback
// row drawing Greek and Cyrillic the embedded font has no glyphs for.
#include <gtest/gtest.h>

#include <algorithm>

#include "run_example.h"

using namespace orbivane;

namespace {

constexpr uint32_t kBackground = 0xFF1D2433;
constexpr int kRow = 24;

bool Printed(const example::Run& run, const std::string& line) {
  return std::find(run.lines.begin(), run.lines.end(), line) != run.lines.end();
}

TEST(FontSet, PrintsThePagesTheKerningAndWhatIsMissing) {
  example::Run run;
  example::Start(FONT_SET, run);
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 4u);
  EXPECT_EQ(run.lines[0].rfind("DejaVu Sans Book 16: 5 pages, ", 0), 0u) << run.lines[0];
  int kerned = 0, plain = 0;
  ASSERT_EQ(std::sscanf(run.lines[2].c_str(), "width: %d px kerned, %d px not", &kerned, &plain), 2) << run.lines[2];
  EXPECT_LT(kerned, plain);
  EXPECT_TRUE(Printed(run, "missing: U+65E5 (drawn as the replacement glyph)"));
  EXPECT_TRUE(Printed(run, "missing: U+672C (drawn as the replacement glyph)"));
  EXPECT_EQ(std::count_if(run.lines.begin(), run.lines.end(), [](const std::string& l) { return l.rfind("missing:", 0) == 0; }), 2);
}

TEST(FontSet, DrawsEachRow) {
  example::Run run;
  example::Start(FONT_SET, run);
  ASSERT_EQ(run.status, 0);
  const Ref<Pixmap> p = run.Png("OUT.png");
  ASSERT_TRUE(p);
  // Ink in every row, right of the labels; the unkerned row reaches further right.
  int right[3] = {0, 0, 0};
  for (int row = 0; row < 3; ++row) {
    int ink = 0;
    for (int y = 6 + row * kRow; y < 6 + (row + 1) * kRow && y < PixmapHeight(p); ++y)
      for (int x = 104; x < PixmapWidth(p); ++x)
        if (ReadPixel(p, x, y) != kBackground) ++ink, right[row] = std::max(right[row], x);
    EXPECT_GT(ink, 400) << "row " << row;
  }
  EXPECT_LT(right[0], right[1]);
}

}  // namespace
