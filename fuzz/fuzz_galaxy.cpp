// Galaxy generation with arbitrary seeds and generate arguments: up to 400 worlds, radius and
// minimum distance from zero to far beyond the defaults (negative included), a few attempts so a
// run stays short. It ends; an accepted galaxy has every world linked to three distinct worlds
// that link it back, an even number of worlds no more than asked for, all reachable, listed by
// distance from the centre; a refused one has no links; both have colour counts within 2 of each
// other; and up to 80 worlds the galaxy is, draw for draw and link for link, the one the
// documented steps (tests/game/galaxy_steps.h) make from the same seed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tests/game/galaxy_steps.h"
#include "game/galaxy.h"
#include "platform/graphics.h"
#include "backends/headless/headless.h"
#include "runtime/random.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int32_t seed = in.ConsumeIntegral<int32_t>();
  const int32_t count = in.ConsumeIntegralInRange(0, 400);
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
    const bool told = steps::Generate(again, count, radius, mindist, attempts);
    FUZZ_CHECK(told == !accepted, "the user is told exactly when generation fails");
    FUZZ_CHECK(Take(again) == Take(m), "generation follows the documented steps");
  }
  return 0;
}
