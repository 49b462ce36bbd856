// The paragraph word-wrap wraps and the columns it draws it in, shared with its test.
#pragma once

namespace columns {

constexpr char16_t kText[] =
    u"Lines break after a space, or after the hyphen of a well-known compound. A word too long "
    u"for its line, like internationalisation, is split with a hyphen of its own.";
constexpr int kWidths[] = {252, 171, 117};  // pixels: 28, 19 and 13 characters of the embedded font
constexpr int kGap = 16, kTop = 28;        // between columns; the text's top (the heading above)
constexpr int kHeight = 300;

// The left edge of column i.
constexpr int ColumnX(int i) {
  int x = kGap;
  for (int k = 0; k < i; ++k) x += kWidths[k] + kGap;
  return x;
}
constexpr int kWidth = ColumnX(3);

}  // namespace columns
