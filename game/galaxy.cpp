// Galaxy generation: positions, links, reachability and colours.
#include <algorithm>
#include <cmath>
#include <memory>

#include "game/galaxy.h"
#include "platform/graphics.h"
#include "platform/random.h"

namespace orbivane {

namespace {
constexpr double kDegToRad = 0.017453292519943295;

double DistSq(const world& a, const world& b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The candidate neighbours of w, nearest first; equal distances keep the list order.
ObjectList<connect> Candidates(const ObjectList<Ref<world>>& worlds, const Ref<world>& w) {
  ObjectList<connect> list;
  for (auto& o : worlds) {
    if (o == w) continue;
    list.AddLast(connect{o, DistSq(*w, *o)});
  }
  SortList(list, true, [](const connect& a, const connect& b) { return a.compare(b); });
  return list;
}

// Takes candidates from the front until one has room for another link; gives up after six.
Ref<world> TakeNeighbour(ObjectList<connect>& candidates) {
  int rejections = 0;
  while (!candidates.IsEmpty()) {
    Ref<world> o = candidates.RemoveFirst().w;
    if (!o->connected[2]) return o;
    if (++rejections > 5) break;
  }
  return nullptr;
}

void Link(const Ref<world>& w, int slot, const Ref<world>& o) {
  w->connected[slot] = o;
  for (auto& s : o->connected) {
    if (!s) {
      s = w;
      break;
    }
  }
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
      x = std::cos(angle * kDegToRad) * dist;
      y = std::sin(angle * kDegToRad) * dist;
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
  for (int32_t passes = 0;;) {
    ObjectList<Ref<world>> orphans = genconnections();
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
  ObjectList<Ref<world>> orphans;
  for (auto& w : worlds) {
    ObjectList<connect> candidates = Candidates(worlds, w);
    for (int k = 0; k < 3; ++k) {
      if (w->connected[k]) continue;
      if (Ref<world> o = TakeNeighbour(candidates)) {
        Link(w, k, o);
      } else {
        orphans.AddLast(w);
      }
    }
  }
  return orphans;
}

int32_t map::allconnected() const {
  // NOTE: an empty galaxy has no first world to start from; it counts as connected.
  if (worlds.IsEmpty()) return 1;
  ObjectList<Ref<world>> visited;
  ObjectList<Ref<world>> queue{worlds.First()};
  while (!queue.IsEmpty()) {
    Ref<world> w = queue.RemoveFirst();
    if (visited.Contains(w)) continue;
    visited.AddLast(w);
    for (auto& n : w->connected) {
      if (n && !visited.Contains(n) && !queue.Contains(n)) queue.AddLast(n);
    }
  }
  return visited.Count() == worlds.Count() ? 1 : 0;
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
