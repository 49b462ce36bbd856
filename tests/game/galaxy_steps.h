// Galaxy generation as documented, step by step, for comparison with map::generate: plain lists
// and the runtime's own list operations (Contains and Remove match by distance from the centre,
// SortList is the stable merge sort), every world against every other, the same random draws in
// the same order. Quadratic and slower by far; used by the galaxy tests and the galaxy fuzz
// target. The colours are evened out by map::gencolors itself, which the galaxy tests check
// against draws of their own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/galaxy.h"
#include "runtime/random.h"
#include "runtime/trig.h"

namespace orbivane::steps {

using Worlds = ObjectList<Ref<world>>;

inline ObjectList<Ref<world>> GenConnections(Worlds& worlds) {
  Worlds orphans;
  for (const Ref<world>& w : worlds) {
    std::vector<std::pair<double, Ref<world>>> candidates;
    for (const Ref<world>& o : worlds)
      if (o != w) {
        const double dx = w->x - o->x, dy = w->y - o->y;
        candidates.push_back({dx * dx + dy * dy, o});
      }
    // Nearest first, a NaN distance after every number, equal distances in list order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
      return std::isnan(a.first) ? false : std::isnan(b.first) || a.first < b.first;
    });
    std::size_t next = 0;
    for (int k = 0; k < 3; ++k) {
      if (w->connected[k]) continue;
      Ref<world> found;
      for (int rejections = 0; next < candidates.size();) {
        const Ref<world>& o = candidates[next++].second;
        if (!o->connected[2]) {
          found = o;
          break;
        }
        if (++rejections > 5) break;
      }
      if (found) {
        w->connected[k] = found;
        for (Ref<world>& slot : found->connected)
          if (!slot) {
            slot = w;
            break;
          }
      } else {
        orphans.AddLast(w);
      }
    }
  }
  return orphans;
}

inline bool AllConnected(const Worlds& worlds) {
  if (worlds.IsEmpty()) return true;
  Worlds visited, queue;
  queue.AddLast(worlds.First());
  while (!queue.IsEmpty()) {
    const Ref<world> w = queue.RemoveFirst();
    if (visited.Contains(w)) continue;
    visited.AddLast(w);
    for (const Ref<world>& n : w->connected)
      if (n && !visited.Contains(n) && !queue.Contains(n)) queue.AddLast(n);
  }
  return visited.Count() == worlds.Count();
}

inline void ClearConnections(Worlds& worlds) {
  for (const Ref<world>& w : worlds) w->connected = {};
}

inline bool GenPositions(Worlds& worlds, int32_t count, double radius, double mindist) {
  const double minsq = mindist * mindist;
  ClearConnections(worlds);
  worlds.Clear();
  for (int32_t i = 0; i < count; ++i) {
    double x = 0, y = 0;
    for (int tries = 0;;) {
      const double angle = RandomRange(1.0, 0.0) * 360.0;
      const double dist = RandomRange(radius, 0.0);
      x = Cos(angle) * dist;  // degrees, the same bits in every build
      y = Sin(angle) * dist;
      bool valid = true;
      for (const Ref<world>& o : worlds) {
        const double dx = o->x - x, dy = o->y - y;
        if (dx * dx + dy * dy < minsq) {
          valid = false;
          break;
        }
      }
      if (valid || ++tries > 256) break;
    }
    auto w = std::make_shared<world>();
    w->x = x;
    w->y = y;
    w->color = RandomInt(0, 2);
    worlds.AddLast(w);
  }
  SortList(worlds);
  for (int32_t passes = 0;;) {
    Worlds orphans = GenConnections(worlds);
    const bool connected = AllConnected(worlds);
    if (connected && orphans.IsEmpty()) return true;
    // Emptied before the orphans leave, so that no removed world keeps a link cycle alive.
    ClearConnections(worlds);
    if (connected)
      for (const Ref<world>& o : orphans) worlds.Remove(o);
    if (++passes >= std::max(2, count / 10)) return false;
  }
}

// The galaxy and whether the user was told generation failed.
inline bool Generate(map& m, int32_t count, double radius, double mindist, int32_t maxattempts) {
  bool told = false;
  for (int32_t failures = 0; !GenPositions(m.worlds, count, radius, mindist);)
    if (++failures >= maxattempts) {
      told = true;
      break;
    }
  m.gencolors();
  return told;
}

}  // namespace orbivane::steps
