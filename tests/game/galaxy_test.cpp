// Galaxy generation: reproducibility, the invariants of accepted galaxies, the failure message and
// the colour balancing.
#include <algorithm>
#include <set>

#include "game_fixture.h"

namespace orbivane::testing {
namespace {

struct WorldSnapshot {
  double x, y;
  int32_t color, basecost;
  std::array<int, 3> links;  // list indexes of the slots, -1 when empty
  bool operator==(const WorldSnapshot&) const = default;
};

int IndexOf(const map& m, const Ref<world>& w) {
  int i = 0;
  for (auto& o : m.worlds) {
    if (o == w) return i;
    ++i;
  }
  return -1;
}

std::vector<WorldSnapshot> Snapshot(const map& m) {
  std::vector<WorldSnapshot> out;
  for (auto& w : m.worlds) {
    WorldSnapshot s{w->x, w->y, w->color, w->basecost, {}};
    for (int k = 0; k < 3; ++k) s.links[k] = IndexOf(m, w->connected[k]);
    out.push_back(s);
  }
  return out;
}

std::vector<WorldSnapshot> Generate(int32_t seed) {
  SeedRandom(seed);
  map m;
  m.generate(36, 1200.0, 240.0, 2048);
  return Snapshot(m);
}

using Galaxy = GameTest;

TEST_F(Galaxy, SameSeedGivesSameGalaxy) {
  auto a = Generate(1234), b = Generate(1234), c = Generate(1235);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(Galaxy, AcceptedGalaxiesKeepTheirInvariants) {
  for (int32_t seed = 1; seed <= 1000; ++seed) {
    SeedRandom(seed);
    map m;
    m.generate(36, 1200.0, 240.0, 2048);
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    ASSERT_TRUE(h->notes.empty());
    const int n = m.worlds.Count();
    EXPECT_TRUE(n % 2 == 0 && n >= 4 && n <= 36) << n << " worlds";

    std::array<int, 3> colours{};
    double lastdist = -1;
    std::set<world*> members;
    for (auto& w : m.worlds) members.insert(w.get());
    for (auto& w : m.worlds) {
      ++colours[w->color];
      double d = w->x * w->x + w->y * w->y;
      EXPECT_GE(d, lastdist) << "not ordered by distance from the centre";
      lastdist = d;
      EXPECT_TRUE(w->basecost >= 30 && w->basecost <= 160 && w->basecost % 10 == 0) << w->basecost;
      for (int k = 0; k < 3; ++k) {
        const Ref<world>& n = w->connected[k];
        ASSERT_TRUE(n) << "empty slot " << k;
        EXPECT_NE(n, w);
        EXPECT_TRUE(members.count(n.get())) << "linked to a world outside the galaxy";
        EXPECT_NE(n, w->connected[(k + 1) % 3]) << "the same neighbour twice";
        EXPECT_TRUE(std::count(n->connected.begin(), n->connected.end(), w) == 1)
            << "link not held back";
      }
    }
    // Reachability by identity, independent of the generator's own search.
    std::set<world*> seen{m.worlds.First().get()};
    std::vector<world*> todo{m.worlds.First().get()};
    while (!todo.empty()) {
      world* w = todo.back();
      todo.pop_back();
      for (auto& n : w->connected)
        if (seen.insert(n.get()).second) todo.push_back(n.get());
    }
    EXPECT_EQ(static_cast<int>(seen.size()), n) << "not every world is reachable";
    auto [lo, hi] = std::minmax_element(colours.begin(), colours.end());
    EXPECT_LE(*hi - *lo, 2) << colours[0] << "/" << colours[1] << "/" << colours[2];
    if (HasFailure()) return;
  }
}

TEST_F(Galaxy, GivingUpTellsTheUserAndKeepsUnlinkedWorlds) {
  // Worlds at least 1000 apart in a disc of radius 1: every candidate is too close, so the
  // positions are unspaced and the linking fails in every pass.
  SetWindowTitle(u"Orbivane");
  SeedRandom(77);
  map m;
  m.generate(36, 1.0, 1000.0, 3);
  ASSERT_EQ(h->notes.size(), 1u);
  EXPECT_EQ(h->notes[0].first, u"Orbivane");
  EXPECT_EQ(h->notes[0].second, u"worldgen hiccuped, couldn't find a valid setup in 3 attempts.");
  ASSERT_FALSE(m.worlds.IsEmpty());
  for (auto& w : m.worlds)
    for (auto& s : w->connected) EXPECT_FALSE(s) << "a failed galaxy keeps no links";
}

// Regression: the reachability search started from the first world even when there was none, so
// counts that lose every world as an orphan crashed. Up to 2 the galaxy ends empty and accepted;
// from 3 up the small count may fail every attempt, which ends with the message.
TEST_F(Galaxy, SmallCountsEndWithoutCrashing) {
  for (int32_t count : {0, 1, 2, 3, 4, 5}) {
    h->notes.clear();
    SeedRandom(9);
    map m;
    m.generate(count, 1200.0, 240.0, 4);
    EXPECT_LE(m.worlds.Count(), count) << "count " << count;
    if (count <= 2) {
      EXPECT_TRUE(m.worlds.IsEmpty()) << "count " << count;
      EXPECT_TRUE(h->notes.empty()) << "count " << count;
      EXPECT_EQ(m.allconnected(), 1) << "count " << count;
    }
  }
}

TEST_F(Galaxy, LinkingTakesTheNearestWorldsWithRoom) {
  // Four corners of a square and its centre: the centre is nearest to all and fills up first.
  map m;
  auto c = AddWorld(m, 0, 0, 0);
  auto a = AddWorld(m, 10, 0, 0);
  auto b = AddWorld(m, 0, 11, 0);
  auto d = AddWorld(m, -12, 0, 0);
  auto e = AddWorld(m, 0, -13, 0);
  ObjectList<Ref<world>> orphans = m.genconnections();
  EXPECT_EQ(c->connected, (std::array<Ref<world>, 3>{a, b, d}));
  // a and d link to e; e then finds every candidate full and stays an orphan.
  EXPECT_EQ(e->connected[0], a);
  EXPECT_FALSE(orphans.IsEmpty());
  EXPECT_EQ(m.allconnected(), 1);
  m.clearconnections();
  for (auto& w : m.worlds) EXPECT_EQ(w->connected, (std::array<Ref<world>, 3>{}));
  EXPECT_EQ(m.allconnected(), 0) << "unlinked worlds are not connected";
}

// The linking as plainly stated: a candidate list per world, sorted with SortList and
// connect::compare, taken from the front. The generator's own linking must match it exactly.
std::vector<std::array<int, 3>> ReferenceLinks(const std::vector<std::array<double, 2>>& pos,
                                               int* orphan_count) {
  map m;
  for (auto& p : pos) AddWorld(m, p[0], p[1], 0);
  *orphan_count = 0;
  for (auto& w : m.worlds) {
    ObjectList<connect> candidates;
    for (auto& o : m.worlds) {
      if (o == w) continue;
      double dx = w->x - o->x, dy = w->y - o->y;
      candidates.AddLast(connect{o.get(), dx * dx + dy * dy});
    }
    SortList(candidates, true, [](const connect& a, const connect& b) { return a.compare(b); });
    for (int k = 0; k < 3; ++k) {
      if (w->connected[k]) continue;
      world* found = nullptr;
      for (int rejections = 0; !candidates.IsEmpty();) {
        world* o = candidates.RemoveFirst().w;
        if (!o->connected[2]) {
          found = o;
          break;
        }
        if (++rejections > 5) break;
      }
      if (!found) {
        ++*orphan_count;
        continue;
      }
      Ref<world> o = found->shared_from_this();
      w->connected[k] = o;
      for (auto& s : o->connected)
        if (!s) {
          s = w;
          break;
        }
    }
  }
  std::vector<std::array<int, 3>> out;
  for (auto& w : m.worlds) {
    std::array<int, 3> l;
    for (int k = 0; k < 3; ++k) l[k] = IndexOf(m, w->connected[k]);
    out.push_back(l);
  }
  return out;
}

TEST_F(Galaxy, LinkingMatchesTheSortedCandidateLists) {
  std::vector<std::vector<std::array<double, 2>>> sets;
  // A grid: many equal distances, where the candidates' list order decides.
  std::vector<std::array<double, 2>> grid;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 5; ++j) grid.push_back({i * 100.0, j * 100.0});
  sets.push_back(grid);
  // Random sets of assorted sizes.
  SeedRandom(4242);
  for (int n = 2; n <= 40; ++n) {
    std::vector<std::array<double, 2>> set;
    for (int i = 0; i < n; ++i) set.push_back({RandomRange(-500.0, 500.0), RandomRange(-500.0, 500.0)});
    sets.push_back(set);
  }
  for (size_t t = 0; t < sets.size(); ++t) {
    int want_orphans = 0;
    auto want = ReferenceLinks(sets[t], &want_orphans);
    map m;
    for (auto& p : sets[t]) AddWorld(m, p[0], p[1], 0);
    ObjectList<Ref<world>> orphans = m.genconnections();
    std::vector<std::array<int, 3>> got;
    for (auto& w : m.worlds) {
      std::array<int, 3> l;
      for (int k = 0; k < 3; ++k) l[k] = IndexOf(m, w->connected[k]);
      got.push_back(l);
    }
    EXPECT_EQ(got, want) << "set " << t << " of " << sets[t].size() << " worlds";
    EXPECT_EQ(orphans.Count(), want_orphans) << "set " << t;
  }
}

TEST_F(Galaxy, ColourBalancingMovesFromTheLargestToTheSmallest) {
  // Six red worlds: red gives to blue (ties go to the highest index), then to green, and stops at
  // counts 3/1/2, one random draw per step.
  map m;
  for (int i = 0; i < 6; ++i) AddWorld(m, i, 0, world::COLR);
  SeedRandom(5);
  m.gencolors();
  std::array<int, 3> counts{};
  for (auto& w : m.worlds) ++counts[w->color];
  EXPECT_EQ(counts, (std::array<int, 3>{3, 1, 2}));
  int32_t after = RandomSeed();
  SeedRandom(5);
  for (int i = 0; i < 3; ++i) RandomInt(0, 1);
  EXPECT_EQ(after, RandomSeed()) << "one draw per recolouring step";
}

TEST(Connect, EqualDistancesNeverCompareEqual) {
  connect a{nullptr, 4.0}, b{nullptr, 4.0}, c{nullptr, 9.0};
  EXPECT_EQ(a.compare(b), -1);
  EXPECT_EQ(c.compare(a), 1);
  EXPECT_EQ(a.compare(c), -1);
}

}  // namespace
}  // namespace orbivane::testing
