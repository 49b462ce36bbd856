// The spatial indexes of galaxy generation: square cells over the positions, so that a minimum
// distance test or a nearest-first walk looks at the few cells around a position instead of at
// every world.
//
// Why the cells never change an answer: a position in a cell lies between the cell's edges (up to
// the rounding of one division, far below the margins used here), so two positions whose cells are
// k columns apart differ by more than (k - 1) cell widths in x; computing dx = a - b rounds toward
// that bound, never past it, and so do dx * dx and the sum with dy * dy. A test or an order decided
// by those computed distances is therefore decided within the cells it looks at.
#include "game/galaxygrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "game/galaxy.h"
#include "runtime/cpu.h"

namespace orbivane {

namespace {

// A squared distance's bits, NaN given the largest.
unsigned __int128 DistanceBits(double distsq) {
  return distsq == distsq ? BitsOf(distsq) : ~uint64_t{0};
}

// Cell number of coordinate v for cells starting at origin, given the reciprocal of their width,
// clamped into the grid.
int CellOf(double v, double origin, double perside, int cells) {
  const double at = (v - origin) * perside;
  if (!(at > 0)) return 0;
  return at >= cells ? cells - 1 : static_cast<int>(at);
}

// The place of the smallest of some values, and of the next smallest below kTaken when known.
constexpr std::size_t kNoNext = static_cast<std::size_t>(-1);
struct NearestTwo {
  std::size_t nearest, next;
};

// The place of the smallest of n > 0 values, the first of equal ones (set order is the order of
// equal distances). Four interleaved scans without branches on the data, so that each comparison
// waits for the one four places back rather than the one before.
std::size_t NearestPortable(const uint64_t* values, std::size_t n) {
  uint64_t best[4] = {values[0], values[0], values[0], values[0]};
  std::size_t at[4] = {0, 0, 0, 0};
  std::size_t a = 1;
  for (; a + 4 <= n; a += 4) {
    for (std::size_t l = 0; l < 4; ++l) {
      const bool smaller = values[a + l] < best[l];
      best[l] = smaller ? values[a + l] : best[l];
      at[l] = smaller ? a + l : at[l];
    }
  }
  for (; a < n; ++a) {
    const bool smaller = values[a] < best[0];
    best[0] = smaller ? values[a] : best[0];
    at[0] = smaller ? a : at[0];
  }
  for (std::size_t l = 1; l < 4; ++l) {
    if (best[l] < best[0] || (best[l] == best[0] && at[l] < at[0])) best[0] = best[l], at[0] = at[l];
  }
  return at[0];
}

// The first of n positions not closer than minsq (squared) to any of the placed ones: each
// candidate tested against every placed position, as the plain scan does.
int FirstClearPortable(const double* xs, const double* ys, int n, const double* px, const double* py,
                       std::size_t placed, double minsq) {
  for (int k = 0; k < n; ++k) {
    bool close = false;
    for (std::size_t i = 0; i < placed && !close; ++i) {
      const double dx = px[i] - xs[k], dy = py[i] - ys[k];
      close = dx * dx + dy * dy < minsq;
    }
    if (!close) return k;
  }
  return n;
}

// The squared distances from (x, y) to count positions, as a small row holds them: the bits of
// (x - xs[k])^2 + (y - ys[k])^2, a NaN as nan.
void DistancesPortable(double x, double y, const double* xs, const double* ys, std::size_t count, uint64_t nan,
                       uint64_t* out) {
  for (std::size_t k = 0; k < count; ++k) {
    const double dx = x - xs[k], dy = y - ys[k];
    const double d = dx * dx + dy * dy;
    out[k] = d == d ? BitsOf(d) : nan;
  }
}

#if defined(__x86_64__)
// Per 64-bit lane, b where mask is all ones, else a (mask lanes all ones or all zeros). The blend
// of doubles, which reads only each lane's top bit: the byte blend makes compilers test every byte
// of the mask first.
__attribute__((target("avx2"), always_inline)) inline __m256i Pick(__m256i a, __m256i b, __m256i mask) {
  return _mm256_castpd_si256(
      _mm256_blendv_pd(_mm256_castsi256_pd(a), _mm256_castsi256_pd(b), _mm256_castsi256_pd(mask)));
}

// Of the lanes of (value, place) pairs in best and at and the same lanes of (value2, place2),
// the smaller value, of equal values the first place.
__attribute__((target("avx2"), always_inline)) inline void Smaller(__m256i& best, __m256i& at, __m256i value2,
                                                                   __m256i place2) {
  const __m256i take = _mm256_or_si256(_mm256_cmpgt_epi64(best, value2),
                                       _mm256_and_si256(_mm256_cmpeq_epi64(best, value2), _mm256_cmpgt_epi64(at, place2)));
  best = Pick(best, value2, take);
  at = Pick(at, place2, take);
}

// The place of the smallest of the lanes folded together (of equal values the first place), and
// its value.
__attribute__((target("avx2"), always_inline)) inline std::pair<std::size_t, int64_t> Fold(__m256i best, __m256i at) {
  Smaller(best, at, _mm256_permute4x64_epi64(best, 0x4E), _mm256_permute4x64_epi64(at, 0x4E));  // halves
  Smaller(best, at, _mm256_permute4x64_epi64(best, 0xB1), _mm256_permute4x64_epi64(at, 0xB1));  // pairs
  return {static_cast<std::size_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(at))),
          _mm_cvtsi128_si64(_mm256_castsi256_si128(best))};
}

// NearestPortable with four values a step, n a multiple of four, and the next nearest with it:
// per lane the smallest two values and their first places (the values are below 2^63, so signed
// comparisons order them), then the lanes folded together, all without branches on the data. The
// next nearest is the smallest of the other lanes' first and the winning lane's second.
__attribute__((target("avx2"))) NearestTwo NearestAvx2(const uint64_t* values, std::size_t n) {
  __m256i best = _mm256_set1_epi64x(INT64_MAX), at = _mm256_setzero_si256();
  __m256i best2 = best, at2 = at;
  __m256i place = _mm256_set_epi64x(3, 2, 1, 0);
  const __m256i four = _mm256_set1_epi64x(4);
  for (std::size_t a = 0; a < n; a += 4) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + a));
    const __m256i first = _mm256_cmpgt_epi64(best, v), second = _mm256_cmpgt_epi64(best2, v);
    best2 = Pick(Pick(best2, v, second), best, first);
    at2 = Pick(Pick(at2, place, second), at, first);
    best = Pick(best, v, first);
    at = Pick(at, place, first);
    place = _mm256_add_epi64(place, four);
  }
  const auto [nearest, value] = Fold(best, at);
  const __m256i winner = _mm256_cmpeq_epi64(at, _mm256_set1_epi64x(static_cast<int64_t>(nearest)));
  const auto [next, nextvalue] = Fold(Pick(best, best2, winner), Pick(at, at2, winner));
  (void)value;
  return {nearest, nextvalue < INT64_MAX ? next : kNoNext};
}

// FirstClearPortable with the (up to four) candidates side by side.
__attribute__((target("avx2"))) int FirstClearAvx2(const double* xs, const double* ys, int n, const double* px,
                                                   const double* py, std::size_t placed, double minsq) {
  // The candidates straight into registers (lanes past n zero): four in two halves, as a caller's
  // two-lane code has most likely written them, so that the loads take them from its stores.
  __m256d x, y;
  if (n == 4) {
    x = _mm256_set_m128d(_mm_loadu_pd(xs + 2), _mm_loadu_pd(xs));
    y = _mm256_set_m128d(_mm_loadu_pd(ys + 2), _mm_loadu_pd(ys));
  } else {
    const __m256i lanes = _mm256_cmpgt_epi64(_mm256_set1_epi64x(n), _mm256_set_epi64x(3, 2, 1, 0));
    x = _mm256_maskload_pd(xs, lanes);
    y = _mm256_maskload_pd(ys, lanes);
  }
  const __m256d limit = _mm256_set1_pd(minsq);
  __m256d close = _mm256_setzero_pd();
  for (std::size_t i = 0; i < placed; ++i) {
    const __m256d dx = _mm256_sub_pd(_mm256_set1_pd(px[i]), x);
    const __m256d dy = _mm256_sub_pd(_mm256_set1_pd(py[i]), y);
    const __m256d d = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
    close = _mm256_or_pd(close, _mm256_cmp_pd(d, limit, _CMP_LT_OQ));
  }
  const unsigned clear = ~static_cast<unsigned>(_mm256_movemask_pd(close)) & ((1u << n) - 1);
  return clear ? __builtin_ctz(clear) : n;
}

// DistancesPortable four positions a step.
__attribute__((target("avx2"))) void DistancesAvx2(double x, double y, const double* xs, const double* ys,
                                                   std::size_t count, uint64_t nan, uint64_t* out) {
  const __m256d px = _mm256_set1_pd(x), py = _mm256_set1_pd(y);
  const __m256i nans = _mm256_set1_epi64x(static_cast<int64_t>(nan));
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256d dx = _mm256_sub_pd(px, _mm256_loadu_pd(xs + k));
    const __m256d dy = _mm256_sub_pd(py, _mm256_loadu_pd(ys + k));
    const __m256d d = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
    const __m256i isnan = _mm256_castpd_si256(_mm256_cmp_pd(d, d, _CMP_UNORD_Q));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                        Pick(_mm256_castpd_si256(d), nans, isnan));
  }
  DistancesPortable(x, y, xs + k, ys + k, count - k, nan, out + k);
}
#endif

void Distances(double x, double y, const double* xs, const double* ys, std::size_t count, uint64_t nan,
               uint64_t* out) {
#if defined(__x86_64__)
  if (galaxygridmodule().simd && CpuHasAvx2()) return DistancesAvx2(x, y, xs, ys, count, nan, out);
#endif
  DistancesPortable(x, y, xs, ys, count, nan, out);
}

// n > 0; a multiple of four for the vector code.
NearestTwo Nearest(const uint64_t* values, std::size_t n) {
#if defined(__x86_64__)
  if (galaxygridmodule().simd && CpuHasAvx2()) return NearestAvx2(values, n);
#endif
  return {NearestPortable(values, n), kNoNext};
}

GalaxyGridModule g_module;

}  // namespace

GalaxyGridModule& galaxygridmodule() { return g_module; }

// ---- placement -------------------------------------------------------------------------------
PlacementGrid::PlacementGrid(double radius, double mindist, int32_t count) { Reset(radius, mindist, count); }

void PlacementGrid::Reset(double radius, double mindist, int32_t count) {
  minsq_ = mindist * mindist;
  xs_.clear(), ys_.clear(), next_.clear(), head_.clear();
  xs_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  ys_.reserve(xs_.capacity());
  next_.reserve(xs_.capacity());
  origin_ = 0, side_ = 1, perside_ = 1, cells_ = 1;
  const double span = 2 * std::fabs(radius);
  const double width = std::fabs(mindist);
  scan_ = !(std::isfinite(span) && std::isfinite(minsq_) && minsq_ > 0);
  if (scan_) return;
  // Cells at least mindist wide (and a margin), but never much more than four per position.
  const int most = static_cast<int>(std::sqrt(4.0 * std::max(count, 0) + 64));
  side_ = std::max(width, span / most) * (1 + 1e-6);
  cells_ = std::clamp(static_cast<int>(std::ceil(span / side_)), 1, most);
  perside_ = 1 / side_;
  origin_ = -std::fabs(radius);
  head_.assign(static_cast<std::size_t>(cells_) * cells_, -1);
}

int PlacementGrid::Cell(double v) const { return CellOf(v, origin_, perside_, cells_); }

bool PlacementGrid::TooClose(double x, double y) const {
  // NOTE: a minimum of 0 or NaN rejects nothing (no distance is below it).
  if (!(minsq_ > 0)) return false;
  auto close = [&](std::size_t i) {
    const double dx = xs_[i] - x, dy = ys_[i] - y;
    return dx * dx + dy * dy < minsq_;
  };
  if (scan_) {
    for (std::size_t i = 0; i < xs_.size(); ++i)
      if (close(i)) return true;
    return false;
  }
  // A position closer than mindist differs by less than a cell width on both axes. The position's
  // own cell first: a close position is most often there.
  const int cx = Cell(x), cy = Cell(y);
  auto any = [&](int gx, int gy) {
    for (int32_t i = head_[static_cast<std::size_t>(gy) * cells_ + gx]; i >= 0; i = next_[i])
      if (close(static_cast<std::size_t>(i))) return true;
    return false;
  };
  if (any(cx, cy)) return true;
  for (int gy = std::max(cy - 1, 0); gy <= std::min(cy + 1, cells_ - 1); ++gy) {
    for (int gx = std::max(cx - 1, 0); gx <= std::min(cx + 1, cells_ - 1); ++gx)
      if ((gx != cx || gy != cy) && any(gx, gy)) return true;
  }
  return false;
}

int PlacementGrid::FirstClear(const double* xs, const double* ys, int n) const {
  // NOTE: while few positions are placed, testing against every one of them is quicker than
  // finding their cells; the answers are the same.
  constexpr std::size_t kScanMost = 64;
  n = std::clamp(n, 0, 4);
  if (xs_.size() <= kScanMost) {
#if defined(__x86_64__)
    if (galaxygridmodule().simd && CpuHasAvx2())
      return FirstClearAvx2(xs, ys, n, xs_.data(), ys_.data(), xs_.size(), minsq_);
#endif
    return FirstClearPortable(xs, ys, n, xs_.data(), ys_.data(), xs_.size(), minsq_);
  }
  for (int k = 0; k < n; ++k)
    if (!TooClose(xs[k], ys[k])) return k;
  return n;
}

void PlacementGrid::Add(double x, double y) {
  const auto i = static_cast<int32_t>(xs_.size());
  xs_.push_back(x);
  ys_.push_back(y);
  if (scan_) return;
  int32_t& head = head_[static_cast<std::size_t>(Cell(y)) * cells_ + Cell(x)];
  next_.push_back(head);
  head = i;
}

// ---- neighbours ------------------------------------------------------------------------------
NeighbourGrid::NeighbourGrid(const std::vector<const Ref<world>*>& worlds, std::size_t small) {
  Reset(worlds, small);
}

void NeighbourGrid::Reset(const std::vector<const Ref<world>*>& worlds, std::size_t small) {
  worlds_.assign(worlds.begin(), worlds.end());
  const std::size_t n = worlds_.size();
  ids_.clear(), xs_.clear(), ys_.clear();
  cells_ = 1, side_ = 1;
  cellx_.clear(), celly_.clear(), start_.clear(), members_.clear(), far_.clear(), everyone_.clear();
  alive_.clear(), current_.clear();
  arena_.clear(), scratch_.clear();
  budget_ = 0, from_ = 0, row_ = nullptr, scratchrow_ = Row{}, at_ = 0;
  ids_.reserve(n);
  xs_.reserve(n);
  ys_.reserve(n);
  for (const Ref<world>* w : worlds_) {
    ids_.push_back(w->get());
    xs_.push_back((*w)->x);
    ys_.push_back((*w)->y);
  }
  double maxx = -std::numeric_limits<double>::infinity(), maxy = maxx;
  minx_ = miny_ = std::numeric_limits<double>::infinity();
  std::size_t placed = 0;
  for (std::size_t j = 0; n > small && j < n; ++j) {
    if (!Finite(j)) continue;
    ++placed;
    minx_ = std::min(minx_, xs_[j]), maxx = std::max(maxx, xs_[j]);
    miny_ = std::min(miny_, ys_[j]), maxy = std::max(maxy, ys_[j]);
  }
  // A small set is one cell and every row is worked out at once: every world a candidate of every
  // other. A large one has about four worlds a cell, or one cell when its extent is empty or
  // overflows, and rows gathered as they are needed.
  rows_.assign(n, Row{});
  small_ = n <= small;
  if (small_) {
    GatherAll();
    return;
  }
  const double extent = std::max(maxx - minx_, maxy - miny_);
  cells_ = std::clamp(static_cast<int>(std::sqrt(placed / 4.0)), 1, 2048);
  side_ = extent / cells_;
  if (!(side_ > 0 && std::isfinite(side_))) cells_ = 1, side_ = 1;
  budget_ = 64 * n;
  arena_.reserve(48 * n);

  const double perside = 1 / side_;
  cellx_.assign(n, -1);
  celly_.assign(n, -1);
  start_.assign(static_cast<std::size_t>(cells_) * cells_ + 1, 0);
  for (std::size_t j = 0; j < n; ++j) {
    if (!Finite(j)) {
      far_.push_back(static_cast<int32_t>(j));
      continue;
    }
    cellx_[j] = CellOf(xs_[j], minx_, perside, cells_);
    celly_[j] = CellOf(ys_[j], miny_, perside, cells_);
    ++start_[static_cast<std::size_t>(celly_[j]) * cells_ + cellx_[j] + 1];
  }
  for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
  members_.resize(placed);
  std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
  for (std::size_t j = 0; j < n; ++j) {
    if (cellx_[j] < 0) continue;
    members_[fill[static_cast<std::size_t>(celly_[j]) * cells_ + cellx_[j]]++] = static_cast<int32_t>(j);
  }
}

void NeighbourGrid::GatherAll() {
  // Every world's row holds every other world, in set order, skipping the world itself. Each
  // distance is worked out in both rows, which give the same bits (dx and dy only change sign).
  const std::size_t n = worlds_.size(), width = n > 0 ? n - 1 : 0;
  stride_ = (width + 3) / 4 * 4;
  if (n * stride_ > rowsroom_) {  // every distance is written below, the rest taken
    rowsroom_ = n * stride_;
    near_.reset(new uint64_t[rowsroom_]);
    taken_.reset(new uint32_t[rowsroom_]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    Row& row = rows_[i];
    row.begin = i * stride_;
    row.size = width;
    row.complete = true;
    uint64_t* out = near_.get() + i * stride_;
    Distances(xs_[i], ys_[i], xs_.data(), ys_.data(), i, kNaNDistance, out);
    Distances(xs_[i], ys_[i], xs_.data() + i + 1, ys_.data() + i + 1, n - i - 1, kNaNDistance, out + i);
    std::fill(near_.get() + i * stride_ + width, near_.get() + (i + 1) * stride_, kTaken);
  }
}

bool NeighbourGrid::TakeNearest() {
  Row& row = *row_;
  if (row.sorted == row.size) return false;
  uint64_t* distances = near_.get() + row.begin;
  std::size_t at = row.next;
  if (at == kNoNext) {
    const NearestTwo two = Nearest(distances, stride_);
    at = two.nearest;
    row.next = two.next;  // the row's nearest once this one is taken
  } else {
    row.next = kNoNext;
  }
  distances[at] = kTaken;
  taken_[row.begin + row.sorted++] = static_cast<uint32_t>(at < from_ ? at : at + 1);
  return true;
}

double NeighbourGrid::Distance(std::size_t i, std::size_t j) const {
  const double dx = xs_[i] - xs_[j], dy = ys_[i] - ys_[j];  // the candidate list's own expression
  return dx * dx + dy * dy;
}

bool NeighbourGrid::Finite(std::size_t j) const {
  return std::isfinite(xs_[j]) && std::isfinite(ys_[j]);
}

void NeighbourGrid::Restrict(const ObjectList<Ref<world>>& worlds) {
  alive_.assign(worlds_.size(), 0);
  current_.clear();
  std::size_t j = 0;
  for (auto& w : worlds) {
    while (j < ids_.size() && ids_[j] != w.get()) ++j;
    if (j == worlds_.size()) break;  // not a world of the set: the list must be the set's
    alive_[j] = 1;
    current_.push_back(j++);
  }
}

void NeighbourGrid::Start(std::size_t i) {
  from_ = i;
  at_ = 0;
  Row& row = rows_[i];
  if (row.ring > 0 || row.complete) {  // gathered in an earlier pass
    row_ = &row;
    return;
  }
  // A new row goes into the arena while the arena has room (it may overrun by one row).
  if (arena_.size() < budget_) {
    row.kept = true;
    row.begin = arena_.size();
    row_ = &row;
    return;
  }
  scratch_.clear();
  scratchrow_ = Row{};
  row_ = &scratchrow_;
}

NeighbourGrid::Key* NeighbourGrid::Grow(Row& row, std::size_t more) {
  std::vector<Key>& keys = row.kept ? arena_ : scratch_;
  const std::size_t end = keys.size();
  if (row.begin + row.size != end) {
    // A kept row that grows after others were added: it moves to the end of the arena.
    keys.resize(end + row.size);
    std::copy_n(keys.begin() + static_cast<std::ptrdiff_t>(row.begin), row.size,
                keys.begin() + static_cast<std::ptrdiff_t>(end));
    row.begin = end;
  }
  keys.resize(row.begin + row.size + more);
  return keys.data() + row.begin + row.size;
}

void NeighbourGrid::Offer(Row& row, const int32_t* worlds, std::size_t count) {
  Key* out = Grow(row, count);
  Key* const first = out;
  for (std::size_t k = 0; k < count; ++k) {
    const auto j = static_cast<std::size_t>(worlds[k]);
    if (j != from_) *out++ = DistanceBits(Distance(from_, j)) << 32 | j;
  }
  row.size += static_cast<std::size_t>(out - first);
  (row.kept ? arena_ : scratch_).resize(row.begin + row.size);  // the slot of world from_ itself
}

void NeighbourGrid::Gather(Row& row) {
  const int cx = cellx_[from_], cy = celly_[from_];
  const int rings = cx < 0 ? 0 : std::max({cx, cells_ - 1 - cx, cy, cells_ - 1 - cy}) + 1;
  if (row.ring < rings) {
    const int ring = row.ring++;
    for (int gy = std::max(cy - ring, 0); gy <= std::min(cy + ring, cells_ - 1); ++gy) {
      // The rows of cells at distance ring: whole on the ring's top and bottom, else its two ends.
      const bool edge = gy == cy - ring || gy == cy + ring;
      const int step = edge || ring == 0 ? 1 : 2 * ring;
      for (int gx = cx - ring; gx <= cx + ring; gx += step) {
        if (gx < 0 || gx >= cells_) continue;
        const std::size_t c = static_cast<std::size_t>(gy) * cells_ + gx;
        Offer(row, members_.data() + start_[c], static_cast<std::size_t>(start_[c + 1] - start_[c]));
      }
    }
    // Worlds in cells beyond the rings gathered differ by at least (ring) cell widths.
    const double reach = ring * side_ * (1 - 1e-6);
    row.bound = BitsOf(reach * reach);
  } else if (cx < 0) {
    // A world without a cell is at an infinite or NaN distance from every other: take them all.
    everyone_.resize(worlds_.size());
    for (std::size_t j = 0; j < everyone_.size(); ++j) everyone_[j] = static_cast<int32_t>(j);
    Offer(row, everyone_.data(), everyone_.size());
    row.complete = true;
  } else {
    Offer(row, far_.data(), far_.size());
    row.complete = true;
  }
  // A new key may belong before sorted ones not streamed yet.
  row.sorted = std::min(row.sorted, at_);
}

void NeighbourGrid::SortMore(Key* keys, Row& row) {
  // Moves the smallest key after the sorted front to its end. A scan without branches on the data
  // (a world takes few candidates, and ordering the whole row would cost more in mispredictions).
  Key* first = keys + row.sorted;
  const std::size_t n = row.size - row.sorted;
  Key best = first[0];
  std::size_t at = 0;
  for (std::size_t a = 1; a < n; ++a) {
    const bool smaller = first[a] < best;
    best = smaller ? first[a] : best;
    at = smaller ? a : at;
  }
  first[at] = first[0];
  first[0] = best;
  ++row.sorted;
}

std::size_t NeighbourGrid::NextFar() {
  for (;;) {
    Row& row = *row_;
    Key* keys = Keys(row);
    if (at_ == row.sorted && row.sorted < row.size) SortMore(keys, row);
    if (at_ < row.sorted && (row.complete || static_cast<uint64_t>(keys[at_] >> 32) < row.bound)) {
      const auto j = static_cast<std::size_t>(keys[at_++] & 0xFFFFFFFFu);
      if (alive_[j]) return j;
      continue;
    }
    if (row.complete) return kNone;
    Gather(row);
  }
}

}  // namespace orbivane
