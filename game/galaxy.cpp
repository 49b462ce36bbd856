// Galaxy generation: positions, links, reachability and colours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/galaxy.h"
#include "game/galaxygrid.h"
#include "platform/graphics.h"
#include "runtime/random.h"
#include "runtime/trig.h"

namespace orbivane {

namespace {

using Cell = ObjectList<Ref<world>>::Link;

// A new world (drawing its cost) at the list's cell, which then moves on; appended at the end of
// the list when there is no cell left.
world& NewWorld(ObjectList<Ref<world>>& worlds, Cell*& cell) {
  if (!cell) return *worlds.AddLast(std::make_shared<world>())->Value();
  Ref<world>& slot = cell->Value();
  if (slot && slot.use_count() == 1) {
    *slot = world();  // what a new world holds, its cost drawn
  } else {
    slot = std::make_shared<world>();
  }
  cell = cell->NextLink();
  return *slot;
}

Cell* RemoveAndNext(ObjectList<Ref<world>>& worlds, Cell* cell) {
  Cell* next = cell->NextLink();
  worlds.RemoveLink(cell);
  return next;
}

// At most this many candidate positions per world; the last is taken even when too close.
constexpr int kMostTries = 257;

// Candidate positions drawn ahead, with the generator's state after each.
struct Candidates {
  static constexpr int kMost = 4;
  double x[kMost], y[kMost];
  int32_t state[kMost];
};

// The next n (at most four) candidate positions on the disc, without drawing them: per candidate
// an angle in degrees (RandomRange(1.0, 0.0) * 360) and a distance (RandomRange(radius, 0.0)).
// NOTE: SinCos (Cos and Sin at once), not the C library's: the same bits in every build, so the
// same galaxy.
Candidates DrawCandidates(double radius, int n) {
  double values[2 * Candidates::kMost];
  int32_t states[2 * Candidates::kMost];
  PeekRandomDoubles(2 * n, values, states);
  double angles[Candidates::kMost] = {}, dists[Candidates::kMost] = {};
  Candidates c{};
  for (int k = 0; k < n; ++k) {
    angles[k] = RangeOf(values[2 * k], 1.0, 0.0) * 360.0;
    dists[k] = RangeOf(values[2 * k + 1], radius, 0.0);
    c.state[k] = states[2 * k + 1];
  }
  double sines[Candidates::kMost], cosines[Candidates::kMost];
  SinCosFour(angles, sines, cosines);
  for (int k = 0; k < Candidates::kMost; ++k) {
    c.x[k] = cosines[k] * dists[k];
    c.y[k] = sines[k] * dists[k];
  }
  return c;
}

// The links of one position set while it is linked, by set index: three slots per world, filled
// lowest first, kEmpty when empty, kElsewhere for a link to a world outside the set. Generation
// writes them into the worlds' slots only once a set is accepted, so a set given up never touches
// a reference count.
using Slots = std::array<int32_t, 3>;
constexpr int32_t kEmpty = -1, kElsewhere = -2;

// Fills every empty slot of every world (list order) from its candidates: taken from the front,
// each at most once per world, the first with room accepted, giving up after six. Appends the
// worlds that could not fill a slot to orphans, once per failed slot; with firstorphan, stops at
// the first of them.
void LinkAll(const ObjectList<Ref<world>>& worlds, NeighbourGrid& grid, std::vector<Slots>& links,
             std::vector<int32_t>& orphans, bool firstorphan = false) {
  grid.Restrict(worlds);
  orphans.clear();
  for (std::size_t place = 0; place < grid.Places(); ++place) {
    const std::size_t i = grid.SetIndex(place);
    Slots& slots = links[i];
    if (slots[2] != kEmpty) continue;  // full: it takes no candidate
    grid.Start(i);
    for (int k = 0; k < 3; ++k) {
      if (slots[k] != kEmpty) continue;
      std::size_t found = NeighbourGrid::kNone;
      for (int rejections = 0;;) {
        const std::size_t j = grid.Next();
        if (j == NeighbourGrid::kNone) break;
        if (links[j][2] == kEmpty) {
          found = j;
          break;
        }
        if (++rejections > 5) break;
      }
      if (found == NeighbourGrid::kNone) {
        orphans.push_back(static_cast<int32_t>(i));
        if (firstorphan) return;
        continue;
      }
      // w in slot k, and w in the first empty slot of the one found.
      // (It has room: its last slot is empty. Chosen without branches, which would guess badly.)
      slots[k] = static_cast<int32_t>(found);
      Slots& back = links[found];
      back[back[0] == kEmpty ? 0 : back[1] == kEmpty ? 1 : 2] = static_cast<int32_t>(i);
    }
  }
}

// The links of the set's worlds as they stand, by set index.
std::vector<Slots> LinksOf(const NeighbourGrid& grid) {
  std::unordered_map<const world*, int32_t> index;
  for (std::size_t j = 0; j < grid.Size(); ++j) index.emplace(grid.At(j).get(), static_cast<int32_t>(j));
  std::vector<Slots> links(grid.Size(), Slots{kEmpty, kEmpty, kEmpty});
  for (std::size_t j = 0; j < grid.Size(); ++j) {
    const world& w = *grid.At(j);
    for (int k = 0; k < 3; ++k) {
      if (!w.connected[k]) continue;
      auto found = index.find(w.connected[k].get());
      links[j][k] = found == index.end() ? kElsewhere : found->second;
    }
  }
  return links;
}

// Puts the links into the empty slots of the list's worlds.
void WriteLinks(const ObjectList<Ref<world>>& worlds, const NeighbourGrid& grid, const std::vector<Slots>& links) {
  std::size_t place = 0;
  for (auto& w : worlds) {
    const Slots& slots = links[grid.SetIndex(place++)];
    for (int k = 0; k < 3; ++k)
      if (!w->connected[k] && slots[k] >= 0) w->connected[k] = grid.At(static_cast<std::size_t>(slots[k]));
  }
}

// The worlds of the list, in its order.
const std::vector<const Ref<world>*>& SetOf(const ObjectList<Ref<world>>& worlds,
                                            std::vector<const Ref<world>*>& set) {
  set.clear();
  set.reserve(static_cast<std::size_t>(worlds.Count()));
  for (auto& w : worlds) set.push_back(&w);
  return set;
}

// The distances from the centre the reachability search has met, with how many visited and how
// many queued worlds are at each; a search matches worlds by that distance, as the list's Contains
// does. A NaN distance matches every distance, so those are only counted.
class DistanceTally {
 public:
  struct Counts {
    int32_t visited = 0, queued = 0;
  };
  explicit DistanceTally(std::size_t expected) {
    std::size_t size = 16;
    while (size < 2 * expected) size *= 2;
    slots_.resize(size);
  }
  // The counts of distance d (not NaN), created at zero when absent.
  [[gnu::always_inline]] Counts& At(double d) {
    const uint64_t key = BitsOf(d + 0.0);  // -0 as +0
    Slot* slot = Find(key);
    if (slot->key == kEmpty) {
      if (2 * (used_ + 1) > slots_.size()) {
        Grow();
        slot = Find(key);
      }
      slot->key = key;
      ++used_;
    }
    return slot->counts;
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};  // a NaN's bits: never a key
  struct Slot {
    uint64_t key = kEmpty;
    Counts counts;
  };
  Slot* Find(uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots_[i].key != kEmpty && slots_[i].key != key) i = (i + 1) & mask;
    return &slots_[i];
  }
  [[gnu::noinline]] void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.key != kEmpty) *Find(s.key) = s;
  }
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// Squared distance from the centre, as world::compare and the list's matching see it.
double CentreDistance(const world& w) { return w.x * w.x + w.y * w.y; }

// SortList(worlds), a stable sort by world::compare, when every distance from the centre is a
// number: the order is then by distance, equal ones in list order, which any stable sort gives;
// the worlds are moved between the list's cells instead of relinking them. A NaN distance
// compares equal to every other, which no such order reproduces: SortList itself then.
void SortByDistance(ObjectList<Ref<world>>& worlds, std::vector<std::pair<double, uint32_t>>& keys,
                    std::vector<Ref<world>>& moved) {
  keys.clear();  // distance, place in the list
  keys.reserve(static_cast<std::size_t>(worlds.Count()));
  for (auto& w : worlds) {
    const double d = CentreDistance(*w);
    if (std::isnan(d)) return SortList(worlds);
    keys.push_back({d, static_cast<uint32_t>(keys.size())});
  }
  auto nearer = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (keys.size() <= 64) {  // insertion: few worlds, no buffer
    for (std::size_t i = 1; i < keys.size(); ++i) {
      const auto key = keys[i];
      std::size_t j = i;
      for (; j > 0 && nearer(key, keys[j - 1]); --j) keys[j] = keys[j - 1];
      keys[j] = key;
    }
  } else {
    std::stable_sort(keys.begin(), keys.end(), nearer);
  }
  moved.clear();
  moved.reserve(keys.size());
  for (auto& w : worlds) moved.push_back(std::move(w));
  std::size_t k = 0;
  for (auto& w : worlds) w = std::move(moved[keys[k++].second]);
  moved.clear();
}

// The worlds of the set at equal distances from the centre share a class (the set index of the
// first of them). The set is the sorted list, so equal distances stand together. Empty when some
// distance is NaN (which matches every distance) or the set is not in order.
void DistanceClasses(const NeighbourGrid& grid, std::vector<int32_t>& classes) {
  classes.resize(grid.Size());
  double previous = 0;
  for (std::size_t j = 0; j < classes.size(); ++j) {
    const double d = CentreDistance(*grid.At(j));
    if (std::isnan(d) || (j > 0 && d < previous)) return classes.clear();
    classes[j] = j > 0 && d == previous ? classes[j - 1] : static_cast<int32_t>(j);
    previous = d;
  }
}

// The reachability search's lists: per class the worlds visited and queued, and the queue.
struct Search {
  std::vector<int32_t> visited, queued, queue;
};

// allconnected on the set's links: whether every world of the list is reachable from its first,
// a world counting as visited (or queued) when one at the same distance from the centre is.
bool Reachable(map& m, const NeighbourGrid& grid, const std::vector<int32_t>& classes,
               const std::vector<Slots>& links, Search& search) {
  const std::size_t places = grid.Places();
  if (places == 0) return true;
  if (classes.empty()) {  // a NaN distance: the search through the worlds' own slots
    WriteLinks(m.worlds, grid, links);
    const bool all = m.allconnected() == 1;
    m.clearconnections();
    return all;
  }
  std::vector<int32_t>& visited = search.visited;
  std::vector<int32_t>& queued = search.queued;
  std::vector<int32_t>& queue = search.queue;
  visited.assign(grid.Size(), 0);
  queued.assign(grid.Size(), 0);
  queue.clear();
  queue.reserve(places);
  const auto first = static_cast<int32_t>(grid.SetIndex(0));
  queue.push_back(first);
  ++queued[static_cast<std::size_t>(classes[static_cast<std::size_t>(first)])];
  std::size_t reached = 0;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const auto i = static_cast<std::size_t>(queue[head]);
    const auto c = static_cast<std::size_t>(classes[i]);
    --queued[c];
    if (visited[c]) continue;
    ++visited[c];
    ++reached;
    for (int32_t n : links[i]) {
      if (n < 0) continue;
      const auto nc = static_cast<std::size_t>(classes[static_cast<std::size_t>(n)]);
      if (visited[nc] || queued[nc]) continue;
      queue.push_back(n);
      ++queued[nc];
    }
  }
  return reached == places;
}

// The orphans leave the list as the list matches them (by distance from the centre): each takes
// the first world still there at its distance. Without a NaN distance, that is the first k worlds
// of each distance class named k times, removed in one walk of the list.
void RemoveOrphans(ObjectList<Ref<world>>& worlds, const NeighbourGrid& grid, const std::vector<int32_t>& classes,
                   const std::vector<int32_t>& orphans, std::vector<Ref<world>>& gone, std::vector<int32_t>& left) {
  if (classes.empty()) {
    gone.clear();  // each held until all have gone
    for (int32_t o : orphans) gone.push_back(grid.At(static_cast<std::size_t>(o)));
    for (auto& o : gone) worlds.Remove(o);
    gone.clear();
    return;
  }
  left.assign(classes.size(), 0);  // per class, how many still to remove
  for (int32_t o : orphans) ++left[static_cast<std::size_t>(classes[static_cast<std::size_t>(o)])];
  std::size_t place = 0;
  for (Cell* cell = worlds.FirstLink(); cell; ++place) {
    int32_t& k = left[static_cast<std::size_t>(classes[grid.SetIndex(place)])];
    if (k > 0) {
      --k;
      cell = RemoveAndNext(worlds, cell);
    } else {
      cell = cell->NextLink();
    }
  }
}

}  // namespace

struct map::Buffers {
  PlacementGrid placed{0, 0, 0};
  NeighbourGrid grid{{}};
  std::vector<const Ref<world>*> set;
  std::vector<std::pair<double, uint32_t>> keys;
  std::vector<Ref<world>> moved, gone;
  std::vector<int32_t> classes, orphans, removals;
  std::vector<Slots> links;
  Search search;
  // Whether generate draws another set when this one fails, so that a failed set's worlds are
  // never seen: its last pass may then stop at the first orphan.
  bool another = false;
};

// ---- world -------------------------------------------------------------------------------------
world::world() : basecost(RandomInt(3, 16) * 10) {}

int world::compare(const world& other) const {
  double a = x * x + y * y, b = other.x * other.x + other.y * other.y;
  if (a > b) return 1;
  if (a < b) return -1;
  return 0;
}

// ---- map ---------------------------------------------------------------------------------------
map::map() = default;
map::~map() { clearconnections(); }

int32_t map::generate(int32_t count, double radius, double mindist, int32_t maxattempts) {
  buffers_ = std::make_unique<Buffers>();  // for the position sets of this call only
  int32_t failures = 0;
  for (;;) {
    buffers_->another = failures + 1 < maxattempts;
    if (genpositions(count, radius, mindist)) break;
    ++failures;
    if (failures >= maxattempts) {
      Notify(u"worldgen hiccuped, couldn't find a valid setup in " + IntToString(failures) +
                 u" attempts.",
             0);
      break;
    }
  }
  buffers_.reset();
  gencolors();
  return 0;
}

int32_t map::genpositions(int32_t count, double radius, double mindist) {
  clearconnections();
  // NOTE: the list's cells, and the worlds nobody else holds, serve the new set: a world is reset
  // by assigning it a new one (which draws its cost), so the list and its worlds are exactly those
  // a cleared list and new worlds would give, without freeing and allocating them for every set.
  ObjectList<Ref<world>>::Link* cell = worlds.FirstLink();
  std::unique_ptr<Buffers> own = buffers_ ? nullptr : std::make_unique<Buffers>();
  Buffers& b = own ? *own : *buffers_;
  PlacementGrid& placed = b.placed;
  placed.Reset(radius, mindist, count);
  for (int32_t i = 0; i < count; ++i) {
    double x = 0, y = 0;
    for (int tries = 0;;) {
      // Up to four candidates drawn ahead: the first of them placed worlds leave room for is
      // taken, and the generator goes on from just after it, as drawing them one by one would.
      const int n = std::min(Candidates::kMost, kMostTries - tries);
      const Candidates c = DrawCandidates(radius, n);
      const int clear = placed.FirstClear(c.x, c.y, n);
      const int taken = clear < n ? clear : n - 1;
      tries += taken + 1;
      SeedRandom(c.state[taken]);
      if (clear < n || tries >= kMostTries) {
        x = c.x[taken];
        y = c.y[taken];
        break;
      }
    }
    world& w = NewWorld(worlds, cell);
    w.x = x;
    w.y = y;
    w.color = RandomInt(0, 2);
    placed.Add(x, y);
  }
  while (cell) cell = RemoveAndNext(worlds, cell);
  SortByDistance(worlds, b.keys, b.moved);

  const int32_t maxpasses = std::max<int32_t>(2, count / 10);
  NeighbourGrid& grid = b.grid;
  grid.Reset(SetOf(worlds, b.set));
  const std::vector<int32_t>& classes = b.classes;
  DistanceClasses(grid, b.classes);
  std::vector<Slots>& links = b.links;
  links.assign(grid.Size(), Slots{kEmpty, kEmpty, kEmpty});
  std::vector<int32_t>& orphans = b.orphans;
  for (int32_t passes = 0;;) {
    // NOTE: the last pass of a set generate replaces when it fails is lost once it meets an
    // orphan (the set fails whether or not the rest is reached), so it stops there.
    const bool lost = b.another && passes + 1 >= maxpasses;
    LinkAll(worlds, grid, links, orphans, lost);
    if (lost && !orphans.empty()) return 0;
    // NOTE: when not all are reached, the passes left would link the same list the same way and
    // fail the same way, so the set is given up now: the same outcome, the slots empty.
    if (!Reachable(*this, grid, classes, links, b.search)) return 0;
    if (orphans.empty()) {
      WriteLinks(worlds, grid, links);
      return 1;
    }
    RemoveOrphans(worlds, grid, classes, orphans, b.gone, b.removals);
    std::fill(links.begin(), links.end(), Slots{kEmpty, kEmpty, kEmpty});
    if (++passes >= maxpasses) return 0;
  }
}

ObjectList<Ref<world>> map::genconnections() {
  std::vector<const Ref<world>*> set;
  NeighbourGrid grid(SetOf(worlds, set));
  std::vector<Slots> links = LinksOf(grid);
  std::vector<int32_t> found;
  LinkAll(worlds, grid, links, found);
  WriteLinks(worlds, grid, links);
  ObjectList<Ref<world>> orphans;
  for (int32_t o : found) orphans.AddLast(grid.At(static_cast<std::size_t>(o)));
  return orphans;
}

int32_t map::allconnected() const {
  // NOTE: an empty galaxy has no first world to start from; it counts as connected.
  if (worlds.IsEmpty()) return 1;
  // Membership matches through world::compare, as the list's Contains does: a world at the same
  // squared distance from the centre as a visited (or queued) one counts as found.
  auto dist = [](const world* w) { return CentreDistance(*w); };
  DistanceTally tally(static_cast<std::size_t>(worlds.Count()));
  int32_t visited = 0, queued = 0, nanvisited = 0, nanqueued = 0;
  auto counts = [&](double d) -> DistanceTally::Counts* { return std::isnan(d) ? nullptr : &tally.At(d); };
  // c is null for a NaN distance, which matches any visited or queued world.
  auto isvisited = [&](DistanceTally::Counts* c) { return nanvisited > 0 || (c ? c->visited > 0 : visited > 0); };
  auto isqueued = [&](DistanceTally::Counts* c) { return nanqueued > 0 || (c ? c->queued > 0 : queued > 0); };
  std::vector<const world*> queue;
  queue.reserve(static_cast<std::size_t>(worlds.Count()));
  auto enqueue = [&](const world* w, DistanceTally::Counts* c) {
    queue.push_back(w);
    ++queued;
    ++(c ? c->queued : nanqueued);
  };
  const world* first = worlds.First().get();
  enqueue(first, counts(dist(first)));
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const world* w = queue[head];
    const double wd = dist(w);
    DistanceTally::Counts* wc = counts(wd);
    --queued;
    --(wc ? wc->queued : nanqueued);
    if (isvisited(wc)) continue;
    ++visited;
    ++(wc ? wc->visited : nanvisited);
    for (auto& n : w->connected) {
      if (!n) continue;
      const double nd = dist(n.get());
      DistanceTally::Counts* nc = counts(nd);
      if (!isvisited(nc) && !isqueued(nc)) enqueue(n.get(), nc);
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
      if (w->color != from) continue;
      if (k-- > 0) continue;
      w->color = to;
      break;
    }
    --counts[from];
    ++counts[to];
  }
}

}  // namespace orbivane
