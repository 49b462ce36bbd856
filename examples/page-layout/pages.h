// The text page-layout lays out and the size of its pages, shared with its test.
#pragma once

namespace pages {

constexpr char16_t kText[] =
    u"The single-pass layout lays a text out line by line, breaking at line ends and before the "
    u"first character that does not fit, and says how many characters it laid out.\n"
    u"Give it a height limit and that count is how much of the text fits in a box; give it a "
    u"character limit and it lays out no more than that. Together they cut a text into pages.";
constexpr int kPageW = 180, kPageH = 86;  // 20 characters of the embedded font; 5 lines of it
constexpr int kPad = 10, kFooter = 22, kGap = 12;
constexpr int kPanelW = kPageW + 2 * kPad, kPanelH = kPageH + 2 * kPad + kFooter;

}  // namespace pages
