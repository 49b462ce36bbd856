// Galaxy generation against the documented steps (galaxy_steps.h), which look at every world from
// every other: the linking over layouts small and large (equal distances, clusters, a line, one
// point, infinite and NaN coordinates) and over passes with worlds leaving between them; whole
// galaxies over odd parameters and sizes; and the reachability search's matching by distance from
// the centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "tests/game/galaxy_steps.h"

namespace orbivane::testing {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Positions = std::vector<std::array<double, 2>>;

// The list indexes of every world's links: -1 for an empty slot, -2 for a world outside the list.
std::vector<std::array<int, 3>> Links(const map& m) {
  std::vector<const world*> order;
  for (auto& w : m.worlds) order.push_back(w.get());
  std::vector<std::array<int, 3>> links;
  for (const world* w : order) {
    std::array<int, 3> l{};
    for (int k = 0; k < 3; ++k) {
      const auto at = std::find(order.begin(), order.end(), w->connected[k].get());
      l[k] = !w->connected[k] ? -1 : at == order.end() ? -2 : static_cast<int>(at - order.begin());
    }
    links.push_back(l);
  }
  return links;
}

struct Layout {
  std::string name;
  Positions positions;
};

std::vector<Layout> Layouts() {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> wide(-9000, 9000), narrow(-0.5, 0.5), near(-500, 500);
  std::vector<Layout> all;
  for (int n = 2; n <= 40; n += 3) {
    Positions few(static_cast<std::size_t>(n));
    for (auto& p : few) p = {near(rng), near(rng)};
    all.push_back({std::to_string(n) + " random", few});
  }
  Positions square, random(300), clustered(300), lattice, line(280), same(300, {3.0, -7.0}), odd(290);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 5; ++j) square.push_back({i * 100.0, j * 100.0});  // equal distances
  for (auto& p : random) p = {wide(rng), wide(rng)};
  for (std::size_t i = 0; i < clustered.size(); ++i)
    clustered[i] = i % 3 ? std::array<double, 2>{narrow(rng), narrow(rng)} : std::array<double, 2>{wide(rng), wide(rng)};
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 14; ++j) lattice.push_back({i * 100.0, j * 100.0});
  for (auto& p : line) p = {wide(rng), 5.0};
  for (std::size_t i = 0; i < odd.size(); ++i) {
    odd[i] = {wide(rng), wide(rng)};
    if (i % 37 == 3) odd[i][0] = kInf;
    if (i % 41 == 5) odd[i][1] = -kInf;
    if (i % 43 == 7) odd[i][0] = kNaN;
    if (i == 11) odd[i] = {1e300, -1e300};  // distances that overflow to infinity
  }
  all.push_back({"a 6 x 5 square", square});
  all.push_back({"random", random});
  all.push_back({"clustered", clustered});
  all.push_back({"a 20 x 14 lattice", lattice});
  all.push_back({"on a line", line});
  all.push_back({"all at one point", same});
  all.push_back({"infinite and NaN coordinates", odd});
  return all;
}

// The links the documented steps make: linked once; again, where the worlds with a slot left look
// further down their lists; and after every fifth world has left and the links were cleared.
TEST(GalaxySteps, LinkingFollowsTheSortedCandidateLists) {
  for (const Layout& layout : Layouts()) {
    map got, want;
    for (auto& p : layout.positions) AddWorld(got, p[0], p[1], 0), AddWorld(want, p[0], p[1], 0);
    auto compare = [&](const char* stage) {
      const int orphans = steps::GenConnections(want.worlds).Count();
      EXPECT_EQ(got.genconnections().Count(), orphans) << layout.name << ", " << stage;
      EXPECT_EQ(Links(got), Links(want)) << layout.name << ", " << stage;
    };
    compare("once");
    compare("again");
    for (map* m : {&got, &want}) {
      m->clearconnections();
      int place = 0;
      for (auto* cell = m->worlds.FirstLink(); cell; ++place) {
        auto* next = cell->NextLink();
        if (place % 5 == 2) m->worlds.RemoveLink(cell);
        cell = next;
      }
    }
    compare("fewer worlds");
  }
}

// Whole galaxies: the same worlds (positions, costs, colours, links, order), the same random
// numbers drawn and the same message, over the game's galaxy and parameters far from it.
TEST(GalaxySteps, GenerationFollowsTheDocumentedSteps) {
  HeadlessBackend& h = InstallHeadless();
  struct Case {
    int32_t count;
    double radius, mindist;
    int32_t attempts, seed;
  };
  std::vector<Case> cases = {
      {300, 3464, 240, 20, 1},   // worlds left out over the passes
      {200, 2828, 240, 3, 1},    // accepted in the second position set
      {200, 2828, 240, 3, 5},    // three sets refused
      {150, 1200, 240, 1, 2},    // crowded: the last of 257 candidates taken
      {300, 0, 240, 1, 4},       // every world at the centre
      {150, 1200, 0, 2, 5},      // no minimum distance
      {36, 0, 240, 2, 7},        // every world at the centre: one distance from it
      {36, kNaN, 240, 2, 8},     // NaN positions
      {36, kInf, 240, 2, 9},     // infinite and NaN positions
      {50, 0, 240, 2, 10},       {60, 1200, -240, 2, 11}, {60, -1200, 240, 2, 12},
      {60, 1e-300, 1e-301, 2, 13}, {60, 1e300, 1e299, 2, 14}, {30, 1200, 1e200, 2, 15},
      {20, 1200, kNaN, 2, 16},   {20, 1200, kInf, 2, 17}, {30, 1.7e308, 1, 2, 18}, {36, 300, 240, 3, 19},
      {36, 1200, 240, 0, 20},    // no attempts: one set, then the message
      {3, 1200, 240, 4, 21},     {1, 1200, 240, 2, 22}, {0, 1200, 240, 2, 23},
  };
  for (int32_t seed = 1; seed <= 40; ++seed) cases.push_back({36, 1200, 240, 2048, seed});
  for (const Case& c : cases) {
    const std::string note = std::to_string(c.count) + " worlds, radius " + std::to_string(c.radius) +
                             ", distance " + std::to_string(c.mindist) + ", seed " + std::to_string(c.seed);
    h.notes.clear();
    SeedRandom(c.seed);
    map got;
    got.generate(c.count, c.radius, c.mindist, c.attempts);
    const int32_t after = RandomSeed();
    const bool told = !h.notes.empty();
    SeedRandom(c.seed);
    map want;
    EXPECT_EQ(steps::Generate(want, c.count, c.radius, c.mindist, c.attempts), told) << note;
    EXPECT_EQ(RandomSeed(), after) << note;
    ASSERT_EQ(got.worlds.Count(), want.worlds.Count()) << note;
    auto same = [](double p, double q) { return p == q || (std::isnan(p) && std::isnan(q)); };
    for (auto a = got.worlds.FirstLink(), b = want.worlds.FirstLink(); a && b; a = a->NextLink(), b = b->NextLink()) {
      const world &wa = *a->Value(), &wb = *b->Value();
      ASSERT_TRUE(same(wa.x, wb.x) && same(wa.y, wb.y) && wa.color == wb.color && wa.basecost == wb.basecost) << note;
    }
    EXPECT_EQ(Links(got), Links(want)) << note;
  }
}

// The reachability search matches worlds by distance from the centre, as the list's Contains does:
// a world at a visited world's distance counts as visited, a NaN distance matches every world.
TEST(GalaxySteps, ReachabilityMatchesWorldsByTheirDistanceFromTheCentre) {
  struct Case {
    const char* note;
    Positions pos;
    std::vector<std::pair<int, int>> links;
  } cases[] = {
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
  // A chain through worlds outside the list, more of them than the list has: searched like any
  // other.
  map m;
  auto a = AddWorld(m, 1, 0, 0), b = AddWorld(m, 50, 0, 0);
  std::vector<Ref<world>> outside;
  Ref<world> last = a;
  for (int i = 0; i < 40; ++i) {
    auto o = std::make_shared<world>();
    o->x = 2 + i;
    Link(last, o);
    outside.push_back(last = o);
  }
  Link(last, b);
  EXPECT_EQ(m.allconnected() == 1, steps::AllConnected(m.worlds)) << "through worlds outside the list";
  for (auto& o : outside) o->connected = {};
  m.clearconnections();
}

}  // namespace
}  // namespace orbivane::testing
