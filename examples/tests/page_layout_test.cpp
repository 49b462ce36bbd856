// page-layout: its pages are the text cut in order into pieces that each fit the page, ending only
// between words, with nothing but spaces and line ends between them; and it draws each page.
#include <gtest/gtest.h>

#include <regex>

#include "pages.h"
#include "run_example.h"

using namespace orbivane;

namespace {

constexpr uint32_t kPaper = 0xFFF4F1E8;

// A page may end next to one of these, on either side of the cut: after a hyphen, say, or before a
// space.
bool Breakable(char16_t c) { return c == u' ' || c == u'-' || c == u'\n'; }

TEST(PageLayout, PagesAreTheTextCutBetweenWords) {
  example::Run run;
  example::Start(PAGE_LAYOUT, run);
  ASSERT_EQ(run.status, 0);
  const String text = pages::kText;
  // regex_match wants the whole line to fit, so the closing OUT.png line is passed over and not
  // counted as a page.
  const std::regex page(R"(page (\d+): characters (\d+) to (\d+), (\d+) x (\d+) px)");
  std::size_t at = 0, count = 0;
  for (const std::string& line : run.lines) {
    std::smatch m;
    if (!std::regex_match(line, m, page)) continue;
    ++count;
    // The range is half open: text[from] is the page's first character and text[to - 1] its last.
    const std::size_t from = std::stoul(m[2]), to = std::stoul(m[3]);
    EXPECT_EQ(std::stoul(m[1]), count);
    ASSERT_GE(from, at) << line << ": pages follow one another";
    // If one page ends at 100 and the next starts at 102, characters 100 and 101 must both be
    // spaces or line ends.
    for (std::size_t k = at; k < from; ++k) EXPECT_TRUE(text[k] == u' ' || text[k] == u'\n') << line << ": skipped " << k;
    EXPECT_GT(to, from) << line;
    EXPECT_LE(std::stoi(m[4]), pages::kPageW) << line;
    EXPECT_LE(std::stoi(m[5]), pages::kPageH) << line;
    EXPECT_FALSE(text[from] == u' ' || text[from] == u'\n') << line << ": starts with a space or line end";
    // The last page may end at the text's end, where there is no text[to] to look at.
    if (to < text.size()) EXPECT_TRUE(Breakable(text[to - 1]) || Breakable(text[to])) << line << ": ends inside a word";
    at = to;
  }
  EXPECT_EQ(at, text.size()) << "the pages hold the whole text";
  EXPECT_GE(count, 3u);
  EXPECT_EQ(run.lines.back(), "OUT.png: " + std::to_string(count) + " pages");

  const Ref<Pixmap> p = run.Png("OUT.png");
  ASSERT_TRUE(p);
  ASSERT_EQ(PixmapWidth(p), pages::kGap + int(count) * (pages::kPanelW + pages::kGap));
  for (std::size_t i = 0; i < count; ++i) {
    // The top left corner of page i inside its panel's padding: each page lies one panel and one
    // gap to the right of the page before.
    const int x0 = pages::kGap + int(i) * (pages::kPanelW + pages::kGap) + pages::kPad, y0 = pages::kGap + pages::kPad;
    int ink = 0;
    for (int y = y0; y < y0 + pages::kPageH; ++y)
      for (int x = x0; x < x0 + pages::kPageW; ++x) ink += ReadPixel(p, x, y) != kPaper;
    EXPECT_GT(ink, 300) << "page " << i + 1 << " is drawn";
  }
}

}  // namespace
