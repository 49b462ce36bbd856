// mouse-clicks' frames, apart from its window so that its test can run them on the headless backend.
#pragma once

#include <array>

#include "runtime/strings.h"

class MouseClicks {
 public:
  static constexpr int kColumns = 8, kRows = 5, kTile = 64, kTop = 48;  // the board, below two status lines
  static constexpr int kWidth = kColumns * kTile, kHeight = kTop + kRows * kTile;
  static constexpr int kPaints = 4;

  // One frame: the mouse, then the drawing; false once the window is to close.
  bool Frame();

  // The paint a tile is filled with (0 to kPaints - 1), or -1 when empty.
  int fill(int column, int row) const { return fill_[row][column]; }
  int selected_column() const { return column_; }
  int selected_row() const { return row_; }
  int paint() const { return paint_; }

 private:
  void Update();
  void Draw() const;

  std::array<std::array<int, kColumns>, kRows> fill_ = [] {
    std::array<std::array<int, kColumns>, kRows> f;
    for (auto& row : f) row.fill(-1);
    return f;
  }();
  int column_ = -1, row_ = -1;  // the selected tile, -1 for none
  int paint_ = 0;
  orbivane::String said_ = u"Click: select; double: fill; triple: empty the row";
};
