// Galaxy generation with arbitrary seeds and generate arguments: up to 200 worlds, radius and
// minimum distance from zero to far beyond the defaults (negative included), a few attempts so a
// run stays short. It ends; an accepted galaxy has every world linked to three distinct worlds
// that link it back, an even number of worlds no more than asked for, all reachable, listed by
// distance from the centre; a refused one has no links; both have
// colour counts within 2 of each other; and the galaxy is, draw for draw and link for link, the one
// the documented steps make from the same seed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "game/galaxy.h"
#include "platform/graphics.h"
#include "backends/headless/headless.h"
#include "runtime/random.h"
#include "runtime/trig.h"

using namespace orbivane;

namespace {

double Distance2(const world& w) { return w.x * w.x + w.y * w.y; }

// Every world reachable from the first through the links, by identity.
bool AllReachable(const std::vector<const world*>& ws) {
  if (ws.empty()) return true;
  std::set<const world*> seen{ws[0]};
  std::vector<const world*> todo{ws[0]};
  while (!todo.empty()) {
    const world* w = todo.back();
    todo.pop_back();
    for (const Ref<world>& n : w->connected)
      if (n && seen.insert(n.get()).second) todo.push_back(n.get());
  }
  return seen.size() == ws.size();
}

void CheckAccepted(const std::vector<const world*>& ws, int32_t count) {
  const std::set<const world*> members(ws.begin(), ws.end());
  FUZZ_CHECK(ws.size() % 2 == 0 && ws.size() <= std::size_t(count), "an even number, at most the count");
  for (const world* w : ws) {
    const std::array<Ref<world>, 3>& c = w->connected;
    FUZZ_CHECK(c[0] && c[1] && c[2], "three links each");
    FUZZ_CHECK(c[0] != c[1] && c[0] != c[2] && c[1] != c[2], "to three distinct worlds");
    for (const Ref<world>& n : c) {
      FUZZ_CHECK(n.get() != w && members.count(n.get()) == 1, "to other worlds of the galaxy");
      const auto& back = n->connected;
      FUZZ_CHECK(back[0].get() == w || back[1].get() == w || back[2].get() == w, "links go both ways");
    }
  }
  FUZZ_CHECK(AllReachable(ws), "every world reachable");
}

struct Snapshot {
  std::vector<double> xy;
  std::vector<int32_t> colour_cost_links;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const map& m) {
  Snapshot s;
  std::vector<const world*> ws;
  for (const Ref<world>& w : m.worlds) ws.push_back(w.get());
  for (const world* w : ws) {
    s.xy.push_back(w->x);
    s.xy.push_back(w->y);
    s.colour_cost_links.push_back(w->color);
    s.colour_cost_links.push_back(w->basecost);
    for (const Ref<world>& n : w->connected) {
      int32_t index = -1;
      for (std::size_t k = 0; k < ws.size(); ++k)
        if (ws[k] == n.get()) index = int32_t(k);
      s.colour_cost_links.push_back(index);
    }
  }
  return s;
}

// ---- generation as documented, step by step, for comparison --------------------------------------
// Plain lists and the runtime's own list operations (Contains and Remove match by distance from the
// centre, SortList is the stable merge sort), the same random draws in the same order.
using Worlds = ObjectList<Ref<world>>;

ObjectList<Ref<world>> GenConnections(Worlds& worlds) {
  Worlds orphans;
  for (const Ref<world>& w : worlds) {
    std::vector<std::pair<double, Ref<world>>> candidates;
    for (const Ref<world>& o : worlds)
      if (o != w) {
        const double dx = w->x - o->x, dy = w->y - o->y;
        candidates.push_back({dx * dx + dy * dy, o});
      }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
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

bool AllConnected(const Worlds& worlds) {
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

void ClearConnections(Worlds& worlds) {
  for (const Ref<world>& w : worlds) w->connected = {};
}

bool GenPositions(Worlds& worlds, int32_t count, double radius, double mindist) {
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

void GenColors(Worlds& worlds) {
  std::array<int32_t, 3> counts{};
  for (const Ref<world>& w : worlds) ++counts[w->color];
  for (;;) {
    const int32_t hi = *std::max_element(counts.begin(), counts.end());
    const int32_t lo = *std::min_element(counts.begin(), counts.end());
    if (hi - lo <= 2) return;
    int32_t k = RandomInt(0, hi - 1);
    int from = 0, to = 0;
    for (int c = 0; c < 3; ++c) {
      if (counts[c] == hi) from = c;
      if (counts[c] == lo) to = c;
    }
    for (const Ref<world>& w : worlds) {
      if (w->color != from || k-- > 0) continue;
      w->color = to;
      break;
    }
    --counts[from];
    ++counts[to];
  }
}

// The galaxy and whether the user was told generation failed.
bool Generate(map& m, int32_t count, double radius, double mindist, int32_t maxattempts) {
  bool told = false;
  for (int32_t failures = 0; !GenPositions(m.worlds, count, radius, mindist);)
    if (++failures >= maxattempts) {
      told = true;
      break;
    }
  GenColors(m.worlds);
  return told;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int32_t seed = in.ConsumeIntegral<int32_t>();
  const int32_t count = in.ConsumeIntegralInRange(0, 200);
  const double radius = in.ConsumeBool() ? 1200.0 : in.ConsumeFloatingPointInRange(-1e6, 1e6);
  const double mindist = in.ConsumeBool() ? 240.0 : in.ConsumeFloatingPointInRange(0.0, 4000.0);
  const int32_t attempts = in.ConsumeIntegralInRange(0, 3);

  HeadlessBackend& h = InstallHeadless();
  SeedRandom(seed);
  map m;
  m.generate(count, radius, mindist, attempts);
  const bool accepted = h.notes.empty();

  std::vector<const world*> ws;
  for (const Ref<world>& w : m.worlds) ws.push_back(w.get());
  for (std::size_t k = 1; k < ws.size(); ++k)
    FUZZ_CHECK(Distance2(*ws[k - 1]) <= Distance2(*ws[k]), "listed by distance from the centre");
  std::array<int32_t, 3> colours{};
  for (const world* w : ws) {
    FUZZ_CHECK(w->color >= 0 && w->color <= 2, "a colour index");
    FUZZ_CHECK(w->basecost >= 30 && w->basecost <= 160 && w->basecost % 10 == 0, "a base cost");
    ++colours[w->color];
  }
  const auto [lo, hi] = std::minmax({colours[0], colours[1], colours[2]});
  FUZZ_CHECK(hi - lo <= 2, "colour counts within 2");
  if (accepted) {
    CheckAccepted(ws, count);
  } else {
    FUZZ_CHECK(h.notes.size() == 1, "one message for a refused galaxy");
    FUZZ_CHECK(ws.size() <= std::size_t(count), "a refused galaxy has no more worlds than asked for");
    for (const world* w : ws)
      FUZZ_CHECK(!w->connected[0] && !w->connected[1] && !w->connected[2], "and no links");
  }

  // The same seed again, through the documented steps: the same galaxy, link for link.
  if (count <= 80) {
    SeedRandom(seed);
    map again;
    const bool told = Generate(again, count, radius, mindist, attempts);
    FUZZ_CHECK(told == !accepted, "the user is told exactly when generation fails");
    FUZZ_CHECK(Take(again) == Take(m), "generation follows the documented steps");
  }
  return 0;
}
