// galaxygrid: the spatial indexes galaxy generation uses so that its time and memory grow with the
// number of worlds, not its square. Internal to game/.
//
//   PlacementGrid near(radius, mindist, count);       // is a candidate position too close?
//   if (!near.TooClose(x, y)) ...; near.Add(x, y);
//
//   NeighbourGrid grid(set);                          // the worlds of one position set, in list order
//   grid.Restrict(map.worlds);                        // each pass: the worlds still in the list
//   grid.Start(i);                                    // world i's other worlds, nearest first:
//   for (std::size_t j = grid.Next(); j != NeighbourGrid::kNone; j = grid.Next()) ...
//
// Both answer exactly what the plain scans answer (every world against every other), with the
// same floating-point distances; the cells only decide which worlds need looking at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/list.h"

namespace orbivane {

class world;

// The bits of a double (std::bit_cast is missing from the browser build's C++ library).
inline uint64_t BitsOf(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Vector code in the placement test and the nearest-first walk (AVX2, where the processor has
// it); false keeps to the portable code, which gives the same answers. Tests run both.
struct GalaxyGridModule {
  bool simd = true;
};
GalaxyGridModule& galaxygridmodule();

// The positions placed so far, filed in square cells at least mindist wide, for the minimum
// distance test of placement: a position is too close when some placed one has
// (dx * dx + dy * dy) < mindist * mindist, dx and dy the differences of the coordinates.
// Memory: two ints per cell and per position; at most about 4 cells per position.
class PlacementGrid {
 public:
  // For up to count positions within radius (either sign) of the centre.
  PlacementGrid(double radius, double mindist, int32_t count);
  // As a new grid of those arguments, keeping the memory of this one.
  void Reset(double radius, double mindist, int32_t count);
  // True when a position added so far is closer to (x, y) than mindist.
  bool TooClose(double x, double y) const;
  // The first of n positions (at most four) not too close to any added so far; n when all are.
  int FirstClear(const double* xs, const double* ys, int n) const;
  void Add(double x, double y);

 private:
  int Cell(double v) const;

  double minsq_;
  bool scan_;          // no usable cells (a radius or distance that is not finite): test every position
  double origin_ = 0;  // the low edge of the cells, on both axes
  double side_ = 1;    // the width of a cell
  double perside_ = 1;  // its reciprocal
  int cells_ = 1;      // cells per row and per column
  std::vector<double> xs_, ys_;
  std::vector<int32_t> head_;  // per cell: the last position added there, or -1
  std::vector<int32_t> next_;  // per position: the one added before it in its cell, or -1
};

// The worlds of one position set, to stream each world's candidates in the order a stable sort of
// its candidate list by connect::compare gives: by squared distance (the candidate list's own
// expression), equal distances in list order, a NaN distance after every number; worlds that have
// left the list since are skipped. The worlds of a large set are filed in square cells (about four
// a cell) and a world's candidates gathered ring of cells by ring; worlds with a coordinate that is
// not finite have no cell and come after all the cells. A world's gathered candidates are kept for
// the set's later passes while they fit in about 64 per world, else gathered again each pass; a
// set of up to 256 worlds gathers every row whole at once. Memory: linear in the number of worlds
// (quadratic up to 256 worlds: at most 1 MB).
class NeighbourGrid {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  static constexpr std::size_t kSmallSet = 256;

  // The set: the list's worlds in its order (a world's set index is its place here), each
  // element of the list left in place while the grid is in use. Sets of up to `small` worlds
  // gather every row whole at once (tests choose another limit to try both ways on one set).
  explicit NeighbourGrid(const std::vector<const Ref<world>*>& worlds, std::size_t small = kSmallSet);
  // As a new grid of that set, keeping the memory of this one.
  void Reset(const std::vector<const Ref<world>*>& worlds, std::size_t small = kSmallSet);
  // Matches the set to the list as it is now (the set less some worlds, in the same order).
  void Restrict(const ObjectList<Ref<world>>& worlds);
  // How many worlds the set has, and how many the list given to Restrict.
  std::size_t Size() const { return worlds_.size(); }
  std::size_t Places() const { return current_.size(); }
  // The set index of the world at a place of the list given to Restrict.
  std::size_t SetIndex(std::size_t place) const { return current_[place]; }
  const Ref<world>& At(std::size_t j) const { return *worlds_[j]; }

  // Starts streaming the candidates of world i (one stream at a time).
  void Start(std::size_t i);
  // The set index of the next candidate still in the list, or kNone when none is left.
  std::size_t Next() {
    if (!small_) return NextFar();
    // A small set: the row's candidates taken so far, then the nearest of the rest, one by one.
    for (;;) {
      if (at_ == row_->sorted && !TakeNearest()) return kNone;
      const std::size_t j = taken_[row_->begin + at_++];
      if (alive_[j]) return j;
    }
  }

 private:
  // A candidate: its squared distance's bits (non-negative doubles order as their bits; a NaN is
  // given the largest) above its set index, so that keys order as the candidates do.
  using Key = unsigned __int128;
  // The candidates of one world gathered so far, keys [begin, begin + size) of the arena (kept for
  // later passes) or of the scratch: the first `sorted` in order and no larger than any after
  // them; every world not gathered yet is at least bound away.
  struct Row {
    std::size_t begin = 0, size = 0, sorted = 0;
    int ring = 0;            // rings of cells gathered: 0..ring - 1
    uint64_t bound = 0;      // a distance's bits
    bool complete = false;   // every other world has been gathered
    bool kept = false;       // in the arena
    std::size_t next = static_cast<std::size_t>(-1);  // a small set's row: its nearest not taken, when known
  };
  bool Finite(std::size_t j) const;
  double Distance(std::size_t i, std::size_t j) const;  // the candidate list's squared distance
  Key* Keys(const Row& row) {
    return (row.kept ? arena_.data() : scratch_.data()) + row.begin;
  }
  void GatherAll();                      // every row of a small set, complete
  void Gather(Row& row);                 // the next ring, or the worlds without a cell
  Key* Grow(Row& row, std::size_t more);  // room for more keys at the end of the row
  void Offer(Row& row, const int32_t* worlds, std::size_t count);  // adds those worlds to the row
  static void SortMore(Key* keys, Row& row);  // extends the sorted front

  // The set's worlds: their list elements (valid while they are in the list), which worlds they
  // are (for matching only: a world that left the list may be gone) and where they were.
  std::vector<const Ref<world>*> worlds_;
  std::vector<const world*> ids_;
  std::vector<double> xs_, ys_;
  int cells_ = 1;                       // per row and per column; 1: a single cell holds them all
  double minx_ = 0, miny_ = 0, side_ = 1;
  std::vector<int32_t> cellx_, celly_;  // per world; -1 for the worlds without a cell
  std::vector<int32_t> start_;          // per cell: where its worlds begin in members_
  std::vector<int32_t> members_;        // the worlds of every cell, cell by cell, in set order
  std::vector<int32_t> far_;            // the worlds without a cell, in set order
  std::vector<int32_t> everyone_;       // every world, in set order (for a world without a cell)
  std::vector<uint8_t> alive_;          // per world: still in the list
  std::vector<std::size_t> current_;    // the list's places as set indexes

  std::vector<Row> rows_;               // per world, kept between passes
  // A small set's rows, all complete: per row the squared distances' bits in set order (world i's
  // row skipping i; a NaN above every number, one taken above that, both below 2^63 so that they
  // order the same as signed numbers; each row padded to a multiple of four with taken ones), and
  // the set indexes taken so far, nearest first.
  static constexpr uint64_t kNaNDistance = 0x7FFFFFFFFFFFFFFEu, kTaken = 0x7FFFFFFFFFFFFFFFu;
  bool small_ = false;                  // rows kept whole in near_ and taken_
  std::size_t rowsroom_ = 0;            // their size
  std::size_t stride_ = 0;               // a row's place in them: its width rounded up to four
  std::unique_ptr<uint64_t[]> near_;
  std::unique_ptr<uint32_t[]> taken_;
  bool TakeNearest();                     // a small set's row: its nearest not taken yet, if any
  std::size_t NextFar();                  // Next for a large set
  std::vector<Key> arena_, scratch_;    // a large set's kept rows; the keys of a row not kept
  std::size_t budget_ = 0;              // how many keys the arena may take
  std::size_t from_ = 0;                // the world whose candidates stream
  Row* row_ = nullptr;
  Row scratchrow_;
  std::size_t at_ = 0;                  // the stream's place in the row
};

}  // namespace orbivane
