// Galaxy generation: positions, links, reachability and colours.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/galaxy.h"
#include "platform/graphics.h"
#include "runtime/random.h"
#include "runtime/trig.h"

namespace orbivane {

namespace {

double DistSq(const world& a, const world& b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The candidate neighbours of every world of one position set, nearest first, with equal
// distances in list order.
// NOTE: that is the order a stable sort by connect::compare (SortList) gives, and a stable sort's
// result is unique: by distance, then by list position. It is worked out once per position set and
// shared by the linking passes (a pass after orphans were removed skips the worlds no longer in the
// list, which leaves exactly the order of the shorter list), and only as far as it is read: a world
// takes four candidates on average. Each candidate is one integer key, the distance's
// bits above the list position: squared distances are never negative, and for those the bits order
// as the values do. A NaN distance (only hand-made positions give one) sorts after every number.
class NeighbourOrder {
 public:
  explicit NeighbourOrder(const ObjectList<Ref<world>>& worlds) {
    for (auto& w : worlds) all_.push_back(w.get());
    const size_t n = all_.size();
    rows_.resize(n * (n > 0 ? n - 1 : 0));
    for (size_t i = 0; i < n; ++i) {
      Key* row = Row(i);
      for (size_t j = 0, k = 0; j < n; ++j) {
        if (j != i) row[k++] = MakeKey(connect{all_[j], DistSq(*all_[i], *all_[j])}, j);
      }
    }
    sorted_.assign(n, 0);
  }

  // Matches the set to the list as it is now (the set with some worlds removed, in the same order):
  // which worlds are still there, and the set index of each list entry.
  void Restrict(const ObjectList<Ref<world>>& worlds) {
    alive_.assign(all_.size(), 0);
    current_.clear();
    size_t j = 0;
    for (auto& w : worlds) {
      while (j < all_.size() && all_[j] != w.get()) ++j;
      assert(j < all_.size());  // the list holds only worlds of the set, in its order
      alive_[j] = 1;
      current_.push_back(j);
    }
  }

  size_t Count() const { return all_.size(); }
  size_t SetIndex(size_t listpos) const { return current_[listpos]; }
  world* At(size_t j) const { return all_[j]; }
  bool Alive(size_t j) const { return alive_[j] != 0; }
  // The k-th nearest other world of world i (k < Count() - 1), as a set index.
  size_t Nearest(size_t i, size_t k) {
    if (k >= sorted_[i]) SortMore(i, k);
    return static_cast<size_t>(Row(i)[k] & 0xFFFFFFFFu);
  }

 private:
  using Key = unsigned __int128;
  static constexpr size_t kChunk = 4;

  // The candidate c, the j-th world of the set, as a key that orders as connect::compare does.
  static Key MakeKey(const connect& c, size_t j) {
    uint64_t bits = ~uint64_t{0};
    if (!std::isnan(c.distsq)) std::memcpy(&bits, &c.distsq, sizeof bits);
    return (Key{bits} << 32) | j;
  }
  Key* Row(size_t i) { return rows_.data() + i * (all_.size() - 1); }

  // Extends the sorted front of row i past k, a chunk at a time.
  void SortMore(size_t i, size_t k) {
    const size_t n = all_.size();
    Key* row = Row(i);
    const size_t upto = std::min(n - 1, std::max(k + 1, sorted_[i] + kChunk));
    SelectFront(row + sorted_[i], row + (n - 1), upto - sorted_[i]);
    sorted_[i] = upto;
  }

  // Puts the m smallest keys of [first, last) at its front in ascending order (the rest keep
  // their places or take the displaced ones). Keys are distinct.
  static void SelectFront(Key* first, Key* last, size_t m) {
    const size_t n = static_cast<size_t>(last - first);
    m = std::min(m, n);
    if (m == 0) return;
    auto sink = [first](size_t b, Key v) {  // inserts v into the sorted first[0..b]
      for (; b > 0 && first[b - 1] > v; --b) first[b] = first[b - 1];
      first[b] = v;
    };
    for (size_t a = 1; a < m; ++a) sink(a, first[a]);
    for (size_t a = m; a < n; ++a) {
      if (first[a] < first[m - 1]) {
        const Key v = first[a];
        first[a] = first[m - 1];
        sink(m - 1, v);
      }
    }
  }

  std::vector<world*> all_;
  std::vector<Key> rows_;        // row i: the other worlds of the set, sorted from the front
  std::vector<size_t> sorted_;   // how much of each row is sorted
  std::vector<uint8_t> alive_;
  std::vector<size_t> current_;
};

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
ObjectList<Ref<world>> LinkAll(const ObjectList<Ref<world>>& worlds, NeighbourOrder& order) {
  order.Restrict(worlds);
  ObjectList<Ref<world>> orphans;
  size_t listpos = 0;
  for (auto& w : worlds) {
    const size_t i = order.SetIndex(listpos++);
    if (w->connected[2]) continue;  // full: it takes no candidate
    size_t next = 0;
    const size_t candidates = order.Count() - 1;
    for (int k = 0; k < 3; ++k) {
      if (w->connected[k]) continue;
      world* found = nullptr;
      for (int rejections = 0; next < candidates;) {
        const size_t j = order.Nearest(i, next++);
        if (!order.Alive(j)) continue;
        world* o = order.At(j);
        if (!o->connected[2]) {
          found = o;
          break;
        }
        if (++rejections > 5) break;
      }
      if (found) {
        Link(w, k, found->shared_from_this());
      } else {
        orphans.AddLast(w);
      }
    }
  }
  return orphans;
}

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
  const double minsq = mindist * mindist;
  clearconnections();
  worlds.Clear();
  for (int32_t i = 0; i < count; ++i) {
    double x = 0, y = 0;
    for (int tries = 0;;) {
      double angle = RandomRange(1.0, 0.0) * 360.0;
      double dist = RandomRange(radius, 0.0);
      // NOTE: Cos and Sin, not the C library's: the same bits in every build, so the same galaxy.
      x = Cos(angle) * dist;
      y = Sin(angle) * dist;
      bool valid = true;
      for (auto& o : worlds) {
        double dx = o->x - x, dy = o->y - y;
        if (dx * dx + dy * dy < minsq) {
          valid = false;
          break;
        }
      }
      ++tries;
      if (valid || tries > 256) break;
    }
    auto w = std::make_shared<world>();
    w->x = x;
    w->y = y;
    w->color = RandomInt(0, 2);
    worlds.AddLast(w);
  }
  SortList(worlds);

  const int32_t maxpasses = std::max<int32_t>(2, count / 10);
  NeighbourOrder order(worlds);
  for (int32_t passes = 0;;) {
    ObjectList<Ref<world>> orphans = LinkAll(worlds, order);
    if (allconnected()) {
      if (orphans.IsEmpty()) return 1;
      // NOTE: the slots are emptied before the orphans leave the list, so that two orphans linked
      // to each other do not keep each other alive.
      clearconnections();
      for (auto& o : orphans) worlds.Remove(o);
    } else {
      clearconnections();
    }
    if (++passes >= maxpasses) return 0;
  }
}

ObjectList<Ref<world>> map::genconnections() {
  NeighbourOrder order(worlds);
  return LinkAll(worlds, order);
}

int32_t map::allconnected() const {
  // NOTE: an empty galaxy has no first world to start from; it counts as connected.
  if (worlds.IsEmpty()) return 1;
  // Membership matches through world::compare, as the list's Contains does: a world at the same
  // squared distance from the centre as a visited (or queued) one counts as found. The searches
  // keep those distances in plain arrays; a NaN distance compares equal to everything.
  struct Distances {
    std::vector<double> d;
    size_t from = 0;   // entries before this one no longer count (the queue's taken front)
    int nans = 0;      // NaN entries at or after from
    bool Contains(double x) const {
      if (nans > 0) return true;
      if (std::isnan(x)) return from < d.size();
      int hits = 0;
      for (size_t k = from; k < d.size(); ++k) hits += d[k] == x;
      return hits > 0;
    }
    void Add(double x) {
      d.push_back(x);
      nans += std::isnan(x) ? 1 : 0;
    }
  };
  auto dist = [](const world* w) { return w->x * w->x + w->y * w->y; };
  Distances visited, queued;
  std::vector<const world*> queue{worlds.First().get()};
  queued.Add(dist(queue[0]));
  int32_t count = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    const world* w = queue[head];
    const double wd = queued.d[head];
    queued.from = head + 1;  // w leaves the queue
    if (std::isnan(wd)) --queued.nans;
    if (visited.Contains(wd)) continue;
    visited.Add(wd);
    ++count;
    for (auto& n : w->connected) {
      if (!n) continue;
      const double nd = dist(n.get());
      if (!visited.Contains(nd) && !queued.Contains(nd)) {
        queue.push_back(n.get());
        queued.Add(nd);
      }
    }
  }
  return count == worlds.Count() ? 1 : 0;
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
