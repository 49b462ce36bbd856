// Galaxy generation: positions, links, reachability and colours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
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
    *slot = world();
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

// Puts o in slot `slot` of w, and w in the first empty slot of o.
void Link(const Ref<world>& w, int slot, Ref<world> o) {
  world& other = *o;
  w->connected[slot] = std::move(o);
  for (auto& s : other.connected) {
    if (!s) {
      s = w;
      break;
    }
  }
}

// Fills every empty slot of every world (list order) from its candidates: taken from the front,
// each at most once per world, the first with room accepted, giving up after six. Returns the
// worlds that could not fill a slot, once per failed slot.
ObjectList<Ref<world>> LinkAll(const ObjectList<Ref<world>>& worlds, NeighbourGrid& grid) {
  grid.Restrict(worlds);
  ObjectList<Ref<world>> orphans;
  std::size_t place = 0;
  for (auto& w : worlds) {
    const std::size_t i = grid.SetIndex(place++);
    if (w->connected[2]) continue;  // full: it takes no candidate
    grid.Start(i);
    for (int k = 0; k < 3; ++k) {
      if (w->connected[k]) continue;
      const Ref<world>* found = nullptr;
      for (int rejections = 0;;) {
        const std::size_t j = grid.Next();
        if (j == NeighbourGrid::kNone) break;
        const Ref<world>& o = grid.At(j);
        if (!o->connected[2]) {
          found = &o;
          break;
        }
        if (++rejections > 5) break;
      }
      if (found) {
        Link(w, k, *found);
      } else {
        orphans.AddLast(w);
      }
    }
  }
  return orphans;
}

// The worlds of the list, in its order.
NeighbourGrid GridOf(const ObjectList<Ref<world>>& worlds) {
  std::vector<const Ref<world>*> set;
  set.reserve(static_cast<std::size_t>(worlds.Count()));
  for (auto& w : worlds) set.push_back(&w);
  return NeighbourGrid(std::move(set));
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

}  // namespace

// ---- world -------------------------------------------------------------------------------------
world::world() : basecost(RandomInt(3, 16) * 10) {}

int world::compare(const world& other) const {
  double a = x * x + y * y, b = other.x * other.x + other.y * other.y;
  if (a > b) return 1;
  if (a < b) return -1;
  return 0;
}

// ---- map ---------------------------------------------------------------------------------------
map::~map() { clearconnections(); }

int32_t map::generate(int32_t count, double radius, double mindist, int32_t maxattempts) {
  int32_t failures = 0;
  while (!genpositions(count, radius, mindist)) {
    ++failures;
    if (failures >= maxattempts) {
      Notify(u"worldgen hiccuped, couldn't find a valid setup in " + IntToString(failures) +
                 u" attempts.",
             0);
      break;
    }
  }
  gencolors();
  return 0;
}

int32_t map::genpositions(int32_t count, double radius, double mindist) {
  clearconnections();
  // NOTE: the list's cells, and the worlds nobody else holds, serve the new set: a world is reset
  // by assigning it a new one (which draws its cost), so the list and its worlds are exactly those
  // a cleared list and new worlds would give, without freeing and allocating them for every set.
  ObjectList<Ref<world>>::Link* cell = worlds.FirstLink();
  PlacementGrid placed(radius, mindist, count);
  for (int32_t i = 0; i < count; ++i) {
    double x = 0, y = 0;
    for (int tries = 0;;) {
      double angle = RandomRange(1.0, 0.0) * 360.0;
      double dist = RandomRange(radius, 0.0);
      // NOTE: SinCos (Cos and Sin at once), not the C library's: the same bits in every build, so
      // the same galaxy.
      double sine = 0, cosine = 0;
      SinCos(angle, &sine, &cosine);
      x = cosine * dist;
      y = sine * dist;
      const bool valid = !placed.TooClose(x, y);
      ++tries;
      if (valid || tries > 256) break;
    }
    world& w = NewWorld(worlds, cell);
    w.x = x;
    w.y = y;
    w.color = RandomInt(0, 2);
    placed.Add(x, y);
  }
  while (cell) cell = RemoveAndNext(worlds, cell);
  SortList(worlds);

  const int32_t maxpasses = std::max<int32_t>(2, count / 10);
  NeighbourGrid grid = GridOf(worlds);
  for (int32_t passes = 0;;) {
    ObjectList<Ref<world>> orphans = LinkAll(worlds, grid);
    if (!allconnected()) {
      // NOTE: the passes left would link the same list the same way and fail the same way, so
      // the set is given up now: the same outcome, the slots emptied.
      clearconnections();
      return 0;
    }
    if (orphans.IsEmpty()) return 1;
    // NOTE: the slots are emptied before the orphans leave the list, so that two orphans linked to
    // each other do not keep each other alive.
    clearconnections();
    for (auto& o : orphans) worlds.Remove(o);
    if (++passes >= maxpasses) return 0;
  }
}

ObjectList<Ref<world>> map::genconnections() {
  NeighbourGrid grid = GridOf(worlds);
  return LinkAll(worlds, grid);
}

int32_t map::allconnected() const {
  // NOTE: an empty galaxy has no first world to start from; it counts as connected.
  if (worlds.IsEmpty()) return 1;
  // Membership matches through world::compare, as the list's Contains does: a world at the same
  // squared distance from the centre as a visited (or queued) one counts as found.
  auto dist = [](const world* w) { return w->x * w->x + w->y * w->y; };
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
