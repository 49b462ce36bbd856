// Galaxy generation: positions, links, reachability and colours.
//
// Placement and linking look for other worlds through a grid of square cells, so that their time
// and memory grow with the number of worlds, not its square; the cells only decide which worlds
// need looking at, never an answer. Why: a position lies between its cell's edges (up to the
// rounding of one division, far below the margins used here), so two positions whose cells are
// k columns apart differ by more than (k - 1) cell widths in x; computing dx = a - b rounds toward
// that bound, never past it, and so do dx * dx and the sum with dy * dy. A test or an order decided
// by those computed distances is therefore decided within the cells looked at.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "game/galaxy.h"
#include "platform/graphics.h"
#include "runtime/arith.h"
#include "runtime/random.h"
#include "runtime/trig.h"

namespace orbivane {

namespace {

// ---- the grid ----------------------------------------------------------------------------------
// Positions filed in cells x cells square cells of width side, the first cell's corner at (left,
// top); positions outside the cells (or not finite) go to the nearest edge cell. One cell holds
// everything. Memory: one int per cell and three numbers per position.
class Grid {
 public:
  Grid(double left, double top, double side, int cells, std::size_t expected)
      : left_(left), top_(top), side_(side), perside_(1 / side), cells_(cells),
        last_(static_cast<std::size_t>(cells) * cells, -1) {
    before_.reserve(expected), xs_.reserve(expected), ys_.reserve(expected);
  }

  // Files the next position; positions are numbered from 0 in the order they are added.
  void Add(double x, double y) {
    int32_t& last = last_[static_cast<std::size_t>(Row(y)) * cells_ + Column(x)];
    xs_.push_back(x);
    ys_.push_back(y);
    before_.push_back(last);
    last = static_cast<int32_t>(xs_.size() - 1);
  }
  double X(int32_t i) const { return xs_[static_cast<std::size_t>(i)]; }
  double Y(int32_t i) const { return ys_[static_cast<std::size_t>(i)]; }
  double Side() const { return side_; }
  int Column(double x) const { return CellOf((x - left_) * perside_); }
  int Row(double y) const { return CellOf((y - top_) * perside_); }
  // The last ring around a cell that still holds cells of the grid.
  int LastRing(int column, int row) const {
    return std::max({column, cells_ - 1 - column, row, cells_ - 1 - row});
  }

  // Calls f(i) for the positions in ring r around the cell (column, row), the cells r columns or
  // rows away from it (ring 0: the cell itself), until f returns true; returns whether it did.
  template <typename F>
  bool Ring(int column, int row, int r, F f) const {
    auto cell = [&](int x, int y) {
      for (int32_t i = last_[static_cast<std::size_t>(y) * cells_ + x]; i >= 0; i = before_[static_cast<std::size_t>(i)])
        if (f(i)) return true;
      return false;
    };
    const int left = std::max(column - r, 0), right = std::min(column + r, cells_ - 1);
    for (int y = std::max(row - r, 0); y <= std::min(row + r, cells_ - 1); ++y) {
      if (y == row - r || y == row + r) {  // the ring's top or bottom row: all of it
        for (int x = left; x <= right; ++x)
          if (cell(x, y)) return true;
      } else if ((column - r >= 0 && cell(column - r, y)) || (column + r < cells_ && cell(column + r, y))) {
        return true;
      }
    }
    return false;
  }

 private:
  int CellOf(double at) const {
    if (!(at > 0)) return 0;
    return at >= cells_ ? cells_ - 1 : static_cast<int>(at);
  }

  double left_, top_, side_, perside_;
  int cells_;
  std::vector<int32_t> last_;    // per cell: the last position filed there, or -1
  std::vector<int32_t> before_;  // per position: the one filed before it in its cell, or -1
  std::vector<double> xs_, ys_;
};

// ---- placement ---------------------------------------------------------------------------------
// At most this many candidate positions per world; the last is taken even when too close.
constexpr int kMostTries = 257;

// The positions placed so far, in cells at least mindist wide (with a margin for rounding), so
// that a position too close to another lies in its cell or one of the eight around it; at most
// about four cells a world. One cell when the disc or the distance has no finite, positive size.
class Placement {
 public:
  Placement(double radius, double mindist, int32_t count)
      : minsq_(mindist * mindist), grid_(MakeGrid(radius, mindist, count)) {}

  // Whether a placed position has (dx * dx + dy * dy) < mindist * mindist.
  bool TooClose(double x, double y) const {
    // NOTE: a minimum of 0 or NaN rejects nothing (no distance is below it).
    if (!(minsq_ > 0)) return false;
    auto close = [&](int32_t i) {
      const double dx = grid_.X(i) - x, dy = grid_.Y(i) - y;
      return dx * dx + dy * dy < minsq_;
    };
    const int column = grid_.Column(x), row = grid_.Row(y);
    return grid_.Ring(column, row, 0, close) || grid_.Ring(column, row, 1, close);
  }
  void Add(double x, double y) { grid_.Add(x, y); }

 private:
  static Grid MakeGrid(double radius, double mindist, int32_t count) {
    const auto expected = static_cast<std::size_t>(std::max(count, 0));
    const double span = 2 * std::fabs(radius), minsq = mindist * mindist;
    if (!(std::isfinite(span) && std::isfinite(minsq) && minsq > 0)) return Grid(0, 0, 1, 1, expected);
    const int most = static_cast<int>(std::sqrt(4.0 * std::max(count, 0) + 64));
    const double side = std::max(std::fabs(mindist), span / most) * (1 + 1e-6);
    const int cells = std::clamp(static_cast<int>(std::ceil(span / side)), 1, most);
    return Grid(-std::fabs(radius), -std::fabs(radius), side, cells, expected);
  }

  double minsq_;
  Grid grid_;
};

// A candidate position on the disc: an angle in degrees, then a distance, two draws each.
void DrawPosition(double radius, double& x, double& y) {
  const double angle = RandomRange(1.0, 0.0) * 360.0;
  const double dist = RandomRange(radius, 0.0);
  double sine = 0, cosine = 0;
  SinCos(angle, &sine, &cosine);  // the same bits in every build, so the same galaxy
  x = cosine * dist;
  y = sine * dist;
}

// ---- linking -----------------------------------------------------------------------------------
// A candidate link: a world by its place in the list, and its squared distance.
struct Candidate {
  double distsq;  // NaN as infinity, with nan set
  bool nan;
  int32_t place;
  // The candidate list's order: nearest first, a NaN distance after every number, equal distances
  // in list order.
  bool operator<(const Candidate& o) const {
    if (distsq != o.distsq) return distsq < o.distsq;
    return nan != o.nan ? o.nan : place < o.place;
  }
};

// One world's candidates in the candidate list's order, gathered from the cells ring by ring as
// they are taken.
class Candidates {
 public:
  explicit Candidates(const Grid& grid) : grid_(grid) {}

  // Starts the candidates of world from that come after the one at place after (all of them when
  // after is -1).
  void Start(int32_t from, int32_t after) {
    from_ = from;
    after_ = after < 0 ? Candidate{-INFINITY, false, 0} : Of(after);
    column_ = grid_.Column(grid_.X(from));
    row_ = grid_.Row(grid_.Y(from));
    ring_ = 0;
    lastring_ = grid_.LastRing(column_, row_);
    found_.clear();
    near_ = 0;
  }
  // The next candidate, false when none is left.
  bool Next(Candidate& next) {
    while (near_ == 0) {  // none gathered is surely nearer than every world not gathered yet
      if (ring_ > lastring_) return false;
      Gather();
    }
    // The nearest of those, moved out; the last of them and the last of the others fill the gaps.
    const auto nearest = std::min_element(found_.begin(), found_.begin() + static_cast<std::ptrdiff_t>(near_));
    next = *nearest;
    *nearest = found_[--near_];
    found_[near_] = found_.back();
    found_.pop_back();
    return true;
  }

 private:
  // The next ring's worlds. Every world not gathered yet is then at least the ring's reach away,
  // so those gathered nearer than that move to the front.
  void Gather() {
    grid_.Ring(column_, row_, ring_, [this](int32_t j) {
      if (j == from_) return false;
      const Candidate c = Of(j);
      if (after_ < c) found_.push_back(c);
      return false;
    });
    const double reach = ring_ * grid_.Side() * (1 - 1e-6);
    const bool all = ++ring_ > lastring_;
    const auto rest = std::partition(found_.begin() + static_cast<std::ptrdiff_t>(near_), found_.end(),
                                     [&](const Candidate& c) { return all || c.distsq < reach * reach; });
    near_ = static_cast<std::size_t>(rest - found_.begin());
  }

  // The world at place j as a candidate of world from_.
  Candidate Of(int32_t j) const {
    const double dx = grid_.X(from_) - grid_.X(j), dy = grid_.Y(from_) - grid_.Y(j);
    const double distsq = dx * dx + dy * dy;  // the candidate list's own expression
    return std::isnan(distsq) ? Candidate{INFINITY, true, j} : Candidate{distsq, false, j};
  }

  const Grid& grid_;
  int32_t from_ = 0;
  Candidate after_{};
  int column_ = 0, row_ = 0, ring_ = 0, lastring_ = 0;
  std::vector<Candidate> found_;  // gathered and not taken yet: the first near_ surely nearer than the rest
  std::size_t near_ = 0;
};

// The grid of the worlds of a list, in its order: about two worlds a cell over the square they
// span; one cell when they span nothing or some coordinate or the span is not finite.
Grid LinkingGrid(const std::vector<Ref<world>>& worlds) {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  bool finite = true;
  for (const Ref<world>& w : worlds) {
    finite = finite && std::isfinite(w->x) && std::isfinite(w->y);
    left = std::min(left, w->x), right = std::max(right, w->x);
    top = std::min(top, w->y), bottom = std::max(bottom, w->y);
  }
  int cells = std::clamp(static_cast<int>(std::sqrt(worlds.size() / 2.0)), 1, 2048);
  double side = std::max(right - left, bottom - top) / cells;
  if (!(finite && side > 0 && std::isfinite(1 / side))) cells = 1, side = 1, left = top = 0;
  Grid grid(left, top, side, cells, worlds.size());
  for (const Ref<world>& w : worlds) grid.Add(w->x, w->y);
  return grid;
}

// The worlds of one position set and the first candidates each has taken, kept from one linking
// pass to the next. The worlds stay where they are and some leave the list, so a world's candidates
// in a later pass are the ones it took before that are still in the list, then those after them.
// Memory: kKept places per world.
class Neighbours {
 public:
  // The set: the list's worlds, in its order.
  explicit Neighbours(const ObjectList<Ref<world>>& worlds)
      : set_(Members(worlds)), grid_(LinkingGrid(set_)), stream_(grid_), kept_(set_.size() * kKept),
        counts_(set_.size()), alive_(set_.size()) {}

  // Fills every empty slot of the list's worlds (the set less some worlds, in the same order),
  // from each world's candidates in turn: the first with room is taken, and after six without
  // room the slot stays empty. Returns the worlds that could not fill a slot, once per slot (with
  // firstorphan, only the first of them: linking stops there).
  ObjectList<Ref<world>> Link(const ObjectList<Ref<world>>& worlds, bool firstorphan = false) {
    ObjectList<Ref<world>> orphans;
    for (const int32_t i : Places(worlds)) {
      const Ref<world>& w = set_[static_cast<std::size_t>(i)];
      from_ = i, replayed_ = 0, streaming_ = false;
      for (Ref<world>& slot : w->connected) {
        if (slot) continue;
        for (int rejections = 0; !slot;) {
          const int32_t j = Next();
          if (j < 0) break;
          const Ref<world>& o = set_[static_cast<std::size_t>(j)];
          if (!o->connected[2]) {
            slot = o;  // it has room: w goes into its first empty slot
            *std::find(o->connected.begin(), o->connected.end(), nullptr) = w;
          } else if (++rejections > 5) {
            break;
          }
        }
        if (slot) continue;
        orphans.AddLast(w);
        if (firstorphan) return orphans;
      }
    }
    return orphans;
  }

  // Whether the list is the set less some worlds, in the set's order, none of them moved since the
  // set was made: the lists Link can link.
  bool Covers(const ObjectList<Ref<world>>& worlds) const {
    std::size_t j = 0;
    for (const Ref<world>& w : worlds) {
      while (j < set_.size() && set_[j] != w) ++j;
      if (j == set_.size()) return false;
      const auto at = static_cast<int32_t>(j++);
      if (BitCast<uint64_t>(w->x) != BitCast<uint64_t>(grid_.X(at)) ||
          BitCast<uint64_t>(w->y) != BitCast<uint64_t>(grid_.Y(at)))
        return false;
    }
    return true;
  }

 private:
  static std::vector<Ref<world>> Members(const ObjectList<Ref<world>>& worlds) {
    std::vector<Ref<world>> set;
    set.reserve(static_cast<std::size_t>(worlds.Count()));
    for (const Ref<world>& w : worlds) set.push_back(w);
    return set;
  }
  // The places in the set of the list's worlds, marking which are still in the list.
  std::vector<int32_t> Places(const ObjectList<Ref<world>>& worlds) {
    std::vector<int32_t> places;
    places.reserve(static_cast<std::size_t>(worlds.Count()));
    std::fill(alive_.begin(), alive_.end(), 0);
    std::size_t j = 0;
    for (const Ref<world>& w : worlds) {
      while (j < set_.size() && set_[j] != w) ++j;
      if (j == set_.size()) break;  // not the set's: the list must be the set less some worlds
      alive_[j] = 1;
      places.push_back(static_cast<int32_t>(j++));
    }
    return places;
  }
  // World from_'s next candidate still in the list, or -1 when none is left.
  int32_t Next() {
    const auto i = static_cast<std::size_t>(from_);
    int32_t* kept = &kept_[i * kKept];
    for (;;) {
      int32_t place = 0;
      if (!streaming_ && replayed_ < counts_[i]) {
        place = kept[replayed_++];
      } else {
        if (!streaming_) stream_.Start(from_, counts_[i] > 0 ? kept[counts_[i] - 1] : -1);
        streaming_ = true;
        Candidate next{};
        if (!stream_.Next(next)) return -1;
        place = next.place;
        if (counts_[i] < kKept) kept[counts_[i]++] = place;
      }
      if (alive_[static_cast<std::size_t>(place)]) return place;
    }
  }

  std::vector<Ref<world>> set_;
  Grid grid_;
  static constexpr int32_t kKept = 16;
  Candidates stream_;
  std::vector<int32_t> kept_;    // per world: its first candidates, nearest first
  std::vector<int32_t> counts_;  // per world: how many of them kept_ holds
  std::vector<uint8_t> alive_;   // per world: still in the list
  int32_t from_ = 0;             // the world linking now
  int32_t replayed_ = 0;         // how many of its kept candidates it has taken in this pass
  bool streaming_ = false;       // whether it has gone on past them, in stream_
};

// ---- reachability ------------------------------------------------------------------------------
// The reachability search's counts of visited and queued worlds, matched as the list's Contains
// matches worlds, through world::compare: a world counts as visited (or queued) when one at the
// same distance from the centre is, and a NaN distance matches every distance. The counts per
// distance are in an open-addressing table (NaN marks an empty slot); those of NaN distances and
// of all worlds beside it.
class SearchCounts {
 public:
  struct Counts {
    int32_t visited = 0, queued = 0;
  };
  // Where a world is counted: at its distance, or with the NaN distances. Valid until the next Find.
  struct Entry {
    Counts* counts;
    bool nan;
  };

  explicit SearchCounts(std::size_t expected) {
    std::size_t size = 16;
    while (size < 2 * expected) size *= 2;
    slots_.resize(size);
  }
  Entry Find(const world& w) {
    const double d = w.x * w.x + w.y * w.y;
    if (std::isnan(d)) return {&nan_, true};
    Slot* slot = SlotOf(d);
    if (std::isnan(slot->distance)) {  // a distance not met before
      if (2 * (used_ + 1) > slots_.size()) Grow(), slot = SlotOf(d);
      slot->distance = d;
      ++used_;
    }
    return {&slot->counts, false};
  }
  bool Visited(Entry e) const { return nan_.visited > 0 || (e.nan ? all_.visited : e.counts->visited) > 0; }
  bool Queued(Entry e) const { return nan_.queued > 0 || (e.nan ? all_.queued : e.counts->queued) > 0; }
  void Visit(Entry e) { ++e.counts->visited, ++all_.visited; }
  void Queue(Entry e, int32_t n) { e.counts->queued += n, all_.queued += n; }  // -1: taken from the queue

 private:
  struct Slot {
    double distance = NAN;
    Counts counts;
  };
  Slot* SlotOf(double d) {
    const auto bits = BitCast<uint64_t>(d + 0.0);  // -0 as +0, which it equals
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15u) >> 40) & mask;
    while (!std::isnan(slots_[i].distance) && slots_[i].distance != d) i = (i + 1) & mask;
    return &slots_[i];
  }
  void Grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& s : old)
      if (!std::isnan(s.distance)) *SlotOf(s.distance) = s;
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  Counts nan_, all_;
};

// ---- one position set --------------------------------------------------------------------------
// Places count worlds on the disc, each at least mindist from those before it (of 257 candidates
// at most, the last is taken anyway), then sorts them by distance from the centre.
void PlaceWorlds(ObjectList<Ref<world>>& worlds, int32_t count, double radius, double mindist) {
  worlds.Clear();
  Placement placed(radius, mindist, count);
  for (int32_t i = 0; i < count; ++i) {
    double x = 0, y = 0;
    for (int tries = 1;; ++tries) {
      DrawPosition(radius, x, y);
      if (tries == kMostTries || !placed.TooClose(x, y)) break;
    }
    placed.Add(x, y);
    auto w = std::make_shared<world>();  // draws its cost
    w->x = x;
    w->y = y;
    w->color = RandomInt(0, 2);
    worlds.AddLast(w);
  }
  SortList(worlds);
}

// Empties the link slots of the worlds, whether or not they are still in the galaxy: links are
// shared references both ways, so a world let go with links kept would keep others alive.
template <class Worlds>
void Unlink(const Worlds& worlds) {
  for (const Ref<world>& w : worlds) w->connected = {};
}

// Takes the orphans out of the galaxy (each the first world that compares equal to it, as the
// list's Remove matches) and returns the worlds taken out.
std::vector<Ref<world>> RemoveOrphans(ObjectList<Ref<world>>& worlds, const ObjectList<Ref<world>>& orphans) {
  std::vector<Ref<world>> gone;
  for (const Ref<world>& o : orphans)
    if (auto* link = worlds.FindLink(o)) gone.push_back(worlds.RemoveLink(link));
  return gone;
}

}  // namespace

// ---- world -------------------------------------------------------------------------------------
world::world() : basecost(RandomInt(3, 16) * 10) {}

int world::compare(const world& other) const {
  const double a = x * x + y * y, b = other.x * other.x + other.y * other.y;
  return a > b ? 1 : a < b ? -1 : 0;
}

// ---- map ---------------------------------------------------------------------------------------
// The linking of the position set genpositions is making: the candidates each world took, kept
// from one pass to the next, and whether the pass under way may stop at its first orphan.
struct map::Linking {
  Neighbours near;
  bool firstorphan = false;
};

map::map() = default;
map::~map() { clearconnections(); }

// NOTE: the steps are called through their virtual calls, in the documented order, so that a
// subclass that overrides one of them is called. A map that is exactly a map (no step overridden)
// takes two shortcuts nobody can see, since no override watches the set or is called fewer times:
// a set that fails to reach every world is given up at once (the passes left would link the same
// worlds the same way and fail the same way), and a set that another follows if it fails stops
// its last pass at the first orphan, which fails it either way (and so needs no search).
int32_t map::generate(int32_t count, double radius, double mindist, int32_t maxattempts) {
  for (int32_t failures = 0;;) {
    throwaway_ = failures + 1 < maxattempts;
    const int32_t linked = genpositions(count, radius, mindist);
    throwaway_ = false;
    if (linked) break;
    if (++failures >= maxattempts) {
      Notify(u"worldgen hiccuped, couldn't find a valid setup in " + IntToString(failures) + u" attempts.", 0);
      break;
    }
  }
  gencolors();
  return 0;
}

int32_t map::genpositions(int32_t count, double radius, double mindist) {
  Unlink(worlds);
  PlaceWorlds(worlds, count, radius, mindist);
  const bool plain = typeid(*this) == typeid(map);
  const bool throwaway = std::exchange(throwaway_, false);  // only for the set generate asked for
  Linking linking{Neighbours(worlds)};
  linking_ = &linking;
  struct Reset {  // linking_ points at this set's linking only while it is linked
    Linking*& at;
    ~Reset() { at = nullptr; }
  } reset{linking_};
  const int32_t maxpasses = std::max<int32_t>(2, count / 10);
  for (int32_t pass = 1;; ++pass) {
    const bool last = pass >= maxpasses;
    linking.firstorphan = plain && last && throwaway;
    const ObjectList<Ref<world>> orphans = genconnections();
    const bool reached = !(linking.firstorphan && !orphans.IsEmpty()) && allconnected() != 0;
    if (reached && orphans.IsEmpty()) return 1;
    const std::vector<Ref<world>> gone = reached ? RemoveOrphans(worlds, orphans) : std::vector<Ref<world>>{};
    clearconnections();
    Unlink(gone);
    if (last || (plain && !reached)) return 0;
  }
}

ObjectList<Ref<world>> map::genconnections() {
  if (linking_ && linking_->near.Covers(worlds)) return linking_->near.Link(worlds, linking_->firstorphan);
  return Neighbours(worlds).Link(worlds);
}

int32_t map::allconnected() const {
  // NOTE: an empty galaxy has no first world to start from; it counts as connected.
  if (worlds.IsEmpty()) return 1;
  SearchCounts counts(static_cast<std::size_t>(worlds.Count()));
  std::vector<const world*> queue;
  queue.reserve(static_cast<std::size_t>(worlds.Count()));
  queue.push_back(worlds.First().get());
  counts.Queue(counts.Find(*queue[0]), 1);
  int32_t visited = 0;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const world& w = *queue[head];
    const SearchCounts::Entry at = counts.Find(w);
    counts.Queue(at, -1);
    if (counts.Visited(at)) continue;
    counts.Visit(at);
    ++visited;
    for (const Ref<world>& n : w.connected) {
      if (!n) continue;
      const SearchCounts::Entry nat = counts.Find(*n);
      if (counts.Visited(nat) || counts.Queued(nat)) continue;
      queue.push_back(n.get());
      counts.Queue(nat, 1);
    }
  }
  return visited == worlds.Count() ? 1 : 0;
}

int32_t map::clearconnections() {
  for (auto& w : worlds) w->connected = {};
  return 0;
}

int32_t map::gencolors() {
  std::array<int32_t, 3> counts{};
  for (auto& w : worlds) ++counts[w->color];
  for (;;) {
    int32_t hi = *std::max_element(counts.begin(), counts.end());
    int32_t lo = *std::min_element(counts.begin(), counts.end());
    if (hi - lo <= 2) return 0;
    int32_t k = RandomInt(0, hi - 1);
    int from = 0, to = 0;
    for (int c = 0; c < 3; ++c) {
      if (counts[c] == hi) from = c;
      if (counts[c] == lo) to = c;
    }
    for (auto& w : worlds) {
      if (w->color != from || k-- > 0) continue;  // the (k + 1)-th world of colour from
      w->color = to;
      break;
    }
    --counts[from];
    ++counts[to];
  }
}

}  // namespace orbivane
