// The spatial indexes of galaxy generation against plain scans: every world's candidate stream
// against its candidate list sorted as the linking sorts it, for sets linked whole and through
// cells, over passes and with worlds leaving between them; the minimum-distance test against every
// placed position; and the reachability search's matching by distance from the centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "game/galaxygrid.h"
#include "game_fixture.h"
#include "tests/game/galaxy_steps.h"

namespace orbivane::testing {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Positions = std::vector<std::array<double, 2>>;

// World i's candidates among the worlds marked alive, in candidate order: by squared distance
// (computed as the candidate list computes it), equal ones in list order, NaN after every number.
std::vector<std::size_t> SortedCandidates(const Positions& p, const std::vector<bool>& alive, std::size_t i) {
  std::vector<std::pair<double, std::size_t>> c;
  for (std::size_t j = 0; j < p.size(); ++j) {
    if (j == i || !alive[j]) continue;
    const double dx = p[i][0] - p[j][0], dy = p[i][1] - p[j][1];
    c.push_back({dx * dx + dy * dy, j});
  }
  std::stable_sort(c.begin(), c.end(), [](const auto& a, const auto& b) {
    return std::isnan(a.first) ? false : std::isnan(b.first) || a.first < b.first;
  });
  std::vector<std::size_t> out;
  for (auto& e : c) out.push_back(e.second);
  return out;
}

std::vector<std::size_t> Stream(NeighbourGrid& grid, std::size_t i, std::size_t most = SIZE_MAX) {
  std::vector<std::size_t> out;
  grid.Start(i);
  for (std::size_t j; out.size() < most && (j = grid.Next()) != NeighbourGrid::kNone;) out.push_back(j);
  return out;
}

struct Layout {
  const char* name;
  Positions positions;
};

std::vector<Layout> Layouts() {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> wide(-9000, 9000), narrow(-0.5, 0.5);
  std::vector<Layout> all;
  Positions random(300), clustered(300), lattice, line(280), same(300, {3.0, -7.0}), odd(290), small(40);
  for (auto& p : random) p = {wide(rng), wide(rng)};
  for (std::size_t i = 0; i < clustered.size(); ++i)
    clustered[i] = i % 3 ? std::array<double, 2>{narrow(rng), narrow(rng)} : std::array<double, 2>{wide(rng), wide(rng)};
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 14; ++j) lattice.push_back({i * 100.0, j * 100.0});  // many equal distances
  for (auto& p : line) p = {wide(rng), 5.0};
  for (std::size_t i = 0; i < odd.size(); ++i) {
    odd[i] = {wide(rng), wide(rng)};
    if (i % 37 == 3) odd[i][0] = kInf;
    if (i % 41 == 5) odd[i][1] = -kInf;
    if (i % 43 == 7) odd[i][0] = kNaN;
    if (i == 11) odd[i] = {1e300, -1e300};  // distances that overflow to infinity
  }
  for (auto& p : small) p = {wide(rng), wide(rng)};
  all.push_back({"random", random});
  all.push_back({"clustered", clustered});
  all.push_back({"lattice", lattice});
  all.push_back({"on a line", line});
  all.push_back({"all at one point", same});
  all.push_back({"infinite and NaN coordinates", odd});
  all.push_back({"small", small});
  return all;
}

// Over two passes (the first taking a few candidates of each world, the second all of them), then
// with every fifth world gone from the list, each world's stream is its sorted candidate list;
// with the vector code and without.
TEST(NeighbourGrid, StreamsFollowTheSortedCandidateLists) {
  for (const Layout& layout : Layouts()) {
    for (std::size_t small : {NeighbourGrid::kSmallSet, NeighbourGrid::kSmallSet + 1, std::size_t{0}}) {
      if (small == NeighbourGrid::kSmallSet + 1 && layout.positions.size() > small) continue;
      galaxygridmodule().simd = small != NeighbourGrid::kSmallSet + 1;
      const std::string note = std::string(layout.name) + (small ? ", whole rows" : ", through cells") +
                               (galaxygridmodule().simd ? "" : ", portable");
      map m;
      for (auto& p : layout.positions) AddWorld(m, p[0], p[1], 0);
      std::vector<const Ref<world>*> set;
      for (auto& w : m.worlds) set.push_back(&w);
      NeighbourGrid grid(set, small);
      const std::size_t n = set.size();
      std::vector<bool> alive(n, true);
      grid.Restrict(m.worlds);
      for (std::size_t i = 0; i < n; ++i) {
        const std::vector<std::size_t> want = SortedCandidates(layout.positions, alive, i);
        const std::vector<std::size_t> few = Stream(grid, i, 1 + i % 9);
        ASSERT_EQ(few, std::vector<std::size_t>(want.begin(), want.begin() + few.size())) << note << ", world " << i;
      }
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(Stream(grid, i), SortedCandidates(layout.positions, alive, i)) << note << ", world " << i;

      std::size_t place = 0;
      for (auto* cell = m.worlds.FirstLink(); cell;) {
        auto* next = cell->NextLink();
        if (place % 5 == 2) m.worlds.RemoveLink(cell), alive[place] = false;
        ++place, cell = next;
      }
      grid.Restrict(m.worlds);
      for (std::size_t i = 0; i < n; ++i) {
        if (!alive[i]) continue;
        ASSERT_EQ(Stream(grid, i), SortedCandidates(layout.positions, alive, i)) << note << ", world " << i;
      }
    }
  }
  galaxygridmodule().simd = true;
}

// One grid reset from set to set (small, large, small again, empty) streams as a new grid of
// each set does; and a placement grid reset to other arguments tests as a new one.
TEST(NeighbourGrid, ResetServesTheNextSetAsANewGrid) {
  NeighbourGrid reused({});
  for (std::size_t small : {NeighbourGrid::kSmallSet, std::size_t{0}}) {
    for (const Layout& layout : Layouts()) {
      map m;
      for (auto& p : layout.positions) AddWorld(m, p[0], p[1], 0);
      std::vector<const Ref<world>*> set;
      for (auto& w : m.worlds) set.push_back(&w);
      NeighbourGrid fresh(set, small);
      reused.Reset(set, small);
      fresh.Restrict(m.worlds);
      reused.Restrict(m.worlds);
      for (std::size_t i = 0; i < set.size(); ++i)
        ASSERT_EQ(Stream(reused, i, 1 + i % 5), Stream(fresh, i, 1 + i % 5)) << layout.name << ", world " << i;
    }
  }
  reused.Reset({});
  EXPECT_EQ(reused.Size(), 0u);

  PlacementGrid placed(1200, 240, 36);
  for (int i = 0; i < 30; ++i) placed.Add(i * 10.0, 0);
  placed.Reset(kInf, 240, 36);  // no cells: every position tested
  EXPECT_FALSE(placed.TooClose(0, 0));
  placed.Add(1e6, 0);
  EXPECT_TRUE(placed.TooClose(1e6 + 1, 0));
  placed.Reset(1200, 240, 400);
  EXPECT_FALSE(placed.TooClose(1e6 + 1, 0));
  placed.Add(100, 100);
  EXPECT_TRUE(placed.TooClose(300, 100));
  EXPECT_FALSE(placed.TooClose(340.5, 100));
}

// Positions drawn as placement draws them, in groups of one to four, each tested against every
// position of the groups before it; and the first clear one of each group, with the vector code
// and without.
TEST(PlacementGrid, TooCloseMatchesEveryPlacedPosition) {
  struct Case { double radius, mindist; int32_t count; } cases[] = {
      {1200, 240, 36},    {1200, 240, 400},   {28000, 240, 3000}, {0, 240, 50},      {1200, 0, 60},
      {1200, -240, 60},   {-1200, 240, 60},   {1e-300, 1e-301, 60}, {1e300, 1e299, 60}, {1200, 1e200, 30},
      {kInf, 240, 20},    {1200, kNaN, 20},   {kNaN, 240, 20},    {1200, kInf, 20},  {1.7e308, 1, 30},
      {300, 240, 36},
  };
  SeedRandom(77);
  for (const auto& c : cases) {
    PlacementGrid grid(c.radius, c.mindist, c.count);
    const double minsq = c.mindist * c.mindist;
    Positions placed;
    for (int32_t i = 0; i < 3 * c.count;) {
      double xs[4], ys[4];
      int first = -1;
      const int n = 1 + i % 4;
      for (int k = 0; k < n; ++k, ++i) {
        const double angle = RandomRange(1.0, 0.0) * 360.0 * 0.017453292519943295;
        const double dist = RandomRange(c.radius, 0.0);
        const double x = std::cos(angle) * dist, y = std::sin(angle) * dist;
        bool want = false;
        for (auto& p : placed) {
          const double dx = p[0] - x, dy = p[1] - y;
          want = want || dx * dx + dy * dy < minsq;
        }
        ASSERT_EQ(grid.TooClose(x, y), want) << "radius " << c.radius << " mindist " << c.mindist << " position " << i;
        if (!want && first < 0) first = k;
        xs[k] = x, ys[k] = y;
      }
      for (bool simd : {true, false}) {
        galaxygridmodule().simd = simd;
        ASSERT_EQ(grid.FirstClear(xs, ys, n), first < 0 ? n : first)
            << "radius " << c.radius << " mindist " << c.mindist << " position " << i << (simd ? "" : " portable");
      }
      galaxygridmodule().simd = true;
      for (int k = 0; k < n; ++k) {
        grid.Add(xs[k], ys[k]);
        placed.push_back({xs[k], ys[k]});
      }
    }
  }
}

// Galaxies past the size linked whole, generation as the documented steps do it: the same
// positions, costs, colours, links and order, the same failures, the same random numbers drawn.
TEST(GalaxyLinkingThroughCells, GenerationFollowsTheDocumentedSteps) {
  InstallHeadless();
  struct Case { int32_t count; double radius, mindist; int32_t attempts; int32_t seed; } cases[] = {
      {300, 3464, 240, 20, 1},  // worlds left out over the passes
      {420, 4100, 240, 3, 3},   // several position sets
      {300, 0, 240, 1, 4},      // every world at the centre: one cell, rows too long to keep
      {300, 1200, 0, 2, 5},     // no minimum distance
      // Sets linked whole, where the search matches worlds through classes of equal distances:
      {36, 1200, 240, 40, 6},   // the game's galaxy
      {36, 0, 240, 2, 7},       // every world at the centre: one class
      {36, kNaN, 240, 2, 8},    // NaN positions: the search through the worlds' own slots
      {36, kInf, 240, 2, 9},    // infinite and NaN positions
  };
  for (const auto& c : cases) {
    SeedRandom(c.seed);
    map m;
    m.generate(c.count, c.radius, c.mindist, c.attempts);
    const int32_t after = RandomSeed();
    SeedRandom(c.seed);
    map again;
    steps::Generate(again, c.count, c.radius, c.mindist, c.attempts);
    EXPECT_EQ(RandomSeed(), after) << c.count << " worlds, seed " << c.seed;
    ASSERT_EQ(m.worlds.Count(), again.worlds.Count()) << c.count << " worlds, seed " << c.seed;
    auto a = m.worlds.FirstLink(), b = again.worlds.FirstLink();
    auto index = [](const map& g, const Ref<world>& w) {
      int k = 0;
      for (auto& o : g.worlds) {
        if (o == w) return k;
        ++k;
      }
      return w ? -2 : -1;
    };
    for (; a && b; a = a->NextLink(), b = b->NextLink()) {
      const world &wa = *a->Value(), &wb = *b->Value();
      auto same = [](double p, double q) { return p == q || (std::isnan(p) && std::isnan(q)); };
      ASSERT_TRUE(same(wa.x, wb.x) && same(wa.y, wb.y) && wa.color == wb.color && wa.basecost == wb.basecost)
          << c.count << " worlds, seed " << c.seed;
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(index(m, wa.connected[k]), index(again, wb.connected[k])) << c.count << " worlds, seed " << c.seed;
    }
  }
}

// The reachability search matches worlds by distance from the centre, as the list's Contains does:
// a world at a visited world's distance counts as visited, a NaN distance matches every world.
TEST(GalaxyReachability, MatchesWorldsByTheirDistanceFromTheCentre) {
  struct Case { const char* note; Positions pos; std::vector<std::pair<int, int>> links; } cases[] = {
      {"a chain", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{0, 1}, {1, 2}, {2, 3}}},
      {"two pieces", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{0, 1}, {2, 3}}},
      {"a mirror twin stands for its piece", {{1, 0}, {0, 2}, {-2, 0}, {3, 0}}, {{0, 1}, {2, 3}}},
      {"a twin of the start is never queued", {{1, 0}, {-1, 0}, {0, 1}}, {{0, 2}, {2, 1}}},
      {"a NaN world matches everything", {{1, 0}, {kNaN, 0}, {3, 0}, {4, 0}}, {{0, 1}, {2, 3}}},
      {"infinite distances", {{1, 0}, {kInf, 0}, {0, -kInf}}, {{0, 1}, {1, 2}}},
      {"no links", {{1, 0}, {2, 0}}, {}},
  };
  for (const auto& c : cases) {
    map m;
    std::vector<Ref<world>> w;
    for (auto& p : c.pos) w.push_back(AddWorld(m, p[0], p[1], 0));
    for (auto [a, b] : c.links) Link(w[a], w[b]);
    EXPECT_EQ(m.allconnected() == 1, steps::AllConnected(m.worlds)) << c.note;
    m.clearconnections();
  }
  // A link to a world outside the list: searched like any other.
  map m;
  auto a = AddWorld(m, 1, 0, 0), b = AddWorld(m, 5, 0, 0);
  auto outside = std::make_shared<world>();
  outside->x = 3;
  Link(a, outside), Link(outside, b);
  EXPECT_EQ(m.allconnected() == 1, steps::AllConnected(m.worlds)) << "through a world outside the list";
  m.clearconnections();
  outside->connected = {};
}

}  // namespace
}  // namespace orbivane::testing
