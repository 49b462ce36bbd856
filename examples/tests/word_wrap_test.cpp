// word-wrap: at each width the printed lines are the paragraph cut in order, no wider than the
// width, a word split only where it gets a hyphen of its own, nothing lost but a space that did not
// fit at a break; and its picture keeps each column's text left of the column's edge.
#include <gtest/gtest.h>

#include <map>

#include "columns.h"
#include "run_example.h"

using namespace orbivane;

namespace {

constexpr uint32_t kBackground = 0xFF1D2433;

struct Line {
  std::string text;
  int width;
};

// The printed lines, by width: "width W:" then "  [text] N px" for each line.
std::map<int, std::vector<Line>> Parse(const std::vector<std::string>& lines) {
  std::map<int, std::vector<Line>> out;
  int width = -1;
  for (const std::string& l : lines) {
    if (l.rfind("width ", 0) == 0) width = std::stoi(l.substr(6));
    std::size_t close = l.rfind("] ");
    if (l.rfind("  [", 0) == 0 && close != std::string::npos)
      out[width].push_back({l.substr(3, close - 3), std::stoi(l.substr(close + 2))});
  }
  return out;
}

TEST(WordWrap, LinesAreTheParagraphCutToTheWidth) {
  example::Run run;
  example::Start(WORD_WRAP, run);
  ASSERT_EQ(run.status, 0);
  const std::string text = ToUtf8(columns::kText);
  const auto wrapped = Parse(run.lines);
  ASSERT_EQ(wrapped.size(), 3u);
  for (int width : columns::kWidths) {
    ASSERT_TRUE(wrapped.count(width)) << width;
    std::size_t at = 0;
    int added = 0;
    for (const Line& line : wrapped.at(width)) {
      EXPECT_LE(line.width, width) << "[" << line.text << "]";
      if (at > 0 && text[at] == ' ' && text.compare(at, line.text.size(), line.text) != 0) ++at;  // dropped
      if (text.compare(at, line.text.size(), line.text) == 0) {
        at += line.text.size();
      } else {  // a split word: the line is the word's start and a hyphen that is not in the text
        ASSERT_EQ(line.text.back(), '-') << "[" << line.text << "] at " << at;
        ASSERT_EQ(text.compare(at, line.text.size() - 1, line.text, 0, line.text.size() - 1), 0) << line.text;
        at += line.text.size() - 1;
        ++added;
      }
    }
    EXPECT_EQ(at, text.size()) << "width " << width << ": the lines hold the whole paragraph";
    if (width == columns::kWidths[2]) EXPECT_GE(added, 1) << "the narrowest column splits a word";
  }
}

TEST(WordWrap, ColumnsStayLeftOfTheirEdges) {
  example::Run run;
  example::Start(WORD_WRAP, run);
  ASSERT_EQ(run.status, 0);
  const Ref<Pixmap> p = run.Png("OUT.png");
  ASSERT_TRUE(p);
  ASSERT_EQ(PixmapWidth(p), columns::kWidth);
  for (int i = 0; i < 3; ++i) {
    const int x0 = columns::ColumnX(i), edge = x0 + columns::kWidths[i], next = i < 2 ? columns::ColumnX(i + 1) : columns::kWidth;
    int ink = 0;
    for (int y = columns::kTop; y < columns::kHeight; ++y) {
      for (int x = x0; x < edge; ++x) ink += ReadPixel(p, x, y) != kBackground;
      for (int x = edge + 1; x < next; ++x) ASSERT_EQ(ReadPixel(p, x, y), kBackground) << "column " << i << " at " << x << ", " << y;
    }
    EXPECT_GT(ink, 500) << "column " << i;
  }
}

}  // namespace
