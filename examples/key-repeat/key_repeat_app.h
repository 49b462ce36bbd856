// key-repeat's frames, apart from its window so that its test can run them on the headless backend.
#pragma once

#include <array>
#include <deque>
#include <utility>

#include "input/keys.h"

class KeyRepeat {
 public:
  static constexpr int kColumns = 16, kRows = 10, kCell = 40, kTop = 40;  // the grid, below a status line
  static constexpr int kWidth = kColumns * kCell, kHeight = kTop + kRows * kCell;

  KeyRepeat();
  // One frame: the keys, then the drawing; false once the window is to close.
  bool Frame();

  int column() const { return column_; }
  int row() const { return row_; }
  int moves() const { return moves_; }

 private:
  void Update();
  void Draw() const;
  void Move(int dx, int dy, int cells);

  // Left, right, up, down: a step per hit, repeating while held; with Shift, a jump of 4 cells.
  std::array<orbivane::Ref<orbivane::Key>, 4> step_, jump_;
  int column_ = kColumns / 2, row_ = kRows / 2, moves_ = 0;
  int interval_ = 0;                           // the repeat interval of the key held, in ms
  std::deque<std::pair<int, int>> trail_;      // the cells visited last, newest first
};
