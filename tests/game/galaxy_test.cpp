// Galaxy generation: reproducibility, known galaxies, the invariants of accepted galaxies, the
// failure message, the linking and the colour balancing. (Comparisons with the documented steps
// are in galaxy_steps_test.cpp.)
#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "game_fixture.h"
#include "runtime/arith.h"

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

// A galaxy's fingerprint: FNV-1a over every world in list order (the bits of x and y, the colour,
// the base cost, the list indexes of its three links, -1 when empty), then the generator's state.
uint64_t Fingerprint(const map& m) {
  uint64_t h = 0xcbf29ce484222325u;
  auto mix = [&h](uint64_t v) {
    for (int b = 0; b < 8; ++b) h = (h ^ ((v >> (8 * b)) & 0xFF)) * 0x100000001b3u;
  };
  for (const WorldSnapshot& w : Snapshot(m)) {
    mix(BitCast<uint64_t>(w.x)), mix(BitCast<uint64_t>(w.y));
    mix(static_cast<uint64_t>(w.color)), mix(static_cast<uint64_t>(w.basecost));
    for (int link : w.links) mix(static_cast<uint64_t>(int64_t{link}));
  }
  mix(static_cast<uint64_t>(RandomSeed()));
  return h;
}

// Galaxies recorded once and kept ever since: the game's own, failed ones and larger ones. Any
// change to the draws, the placement, the order, the linking or the colours shows here.
TEST_F(Galaxy, KnownSeedsGiveKnownGalaxies) {
  struct Case {
    int32_t seed, count;
    double radius, mindist;
    int32_t attempts, worlds;
    uint64_t fingerprint;
    bool told;
  } cases[] = {
      {1, 36, 1200, 240, 2048, 28, 0xe44892169a6fc8b4u, false},
      {1234, 36, 1200, 240, 2048, 26, 0x08fc1653a0b06d63u, false},
      {-7, 36, 1200, 240, 2048, 34, 0x67f20dcbe0079977u, false},
      {2147483647, 36, 1200, 240, 2048, 32, 0x237566992b090906u, false},
      {77, 36, 1, 1000, 3, 36, 0x8d48ae2a1c0e0bd3u, true},
      {5, 36, 0, 240, 2, 36, 0x8d7d2d1d2a539323u, true},
      {3, 400, 4100, 240, 3, 294, 0xac3d2da0245aef1fu, false},
      {1, 300, 3464, 240, 20, 240, 0xea1dca981abc2428u, false},
      {11, 80, -900, 100, 2, 43, 0xbd8c1a228a88fb31u, true},
  };
  for (const Case& c : cases) {
    h->notes.clear();
    SeedRandom(c.seed);
    map m;
    m.generate(c.count, c.radius, c.mindist, c.attempts);
    const std::string note = "seed " + std::to_string(c.seed) + ", " + std::to_string(c.count) + " worlds";
    EXPECT_EQ(m.worlds.Count(), c.worlds) << note;
    EXPECT_EQ(Fingerprint(m), c.fingerprint) << note;
    EXPECT_EQ(h->notes.size(), c.told ? 1u : 0u) << note;
  }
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

// A map whose steps each note their call and its answer, then do what a map does.
class WatchedMap : public map {
 public:
  mutable std::vector<std::string> calls;
  int32_t genpositions(int32_t count, double radius, double mindist) override {
    calls.push_back("positions");
    const int32_t accepted = map::genpositions(count, radius, mindist);
    calls.push_back(accepted ? "accepted" : "rejected");
    return accepted;
  }
  ObjectList<Ref<world>> genconnections() override {
    ObjectList<Ref<world>> orphans = map::genconnections();
    calls.push_back(orphans.IsEmpty() ? "linked" : "orphans");
    return orphans;
  }
  int32_t allconnected() const override {
    const int32_t reached = map::allconnected();
    calls.push_back(reached ? "reached" : "unreached");
    return reached;
  }
  int32_t clearconnections() override {
    calls.push_back("clear");
    return map::clearconnections();
  }
  int32_t gencolors() override {
    calls.push_back("colours");
    return map::gencolors();
  }
};

// What the calls of one generate showed: sets rejected, passes after an unreached one, orphans
// that left before a later pass accepted the set. Fails the test where the calls leave the
// documented order: sets until one is accepted or the attempts run out, each linked in passes
// (link, search, then clear unless accepted; all max(2, count / 10) passes unless accepted),
// then the colours.
struct Watched {
  int rejected = 0, afterunreached = 0, acceptedafterorphans = 0;
};
Watched CheckCalls(const std::vector<std::string>& calls, int32_t count, int32_t maxattempts) {
  Watched seen;
  std::size_t at = 0;
  auto next = [&](std::initializer_list<const char*> any) {
    const std::string got = at < calls.size() ? calls[at] : "(nothing)";
    ++at;
    for (const char* a : any)
      if (got == a) return got;
    ADD_FAILURE() << "call " << at << " is " << got << ", not " << *any.begin();
    return got;
  };
  const int32_t maxpasses = std::max<int32_t>(2, count / 10);
  for (int32_t attempt = 1; attempt <= maxattempts && !::testing::Test::HasFailure(); ++attempt) {
    next({"positions"});
    bool accepted = false, unreached = false, orphans = false;
    for (int32_t pass = 1; pass <= maxpasses && !accepted; ++pass) {
      seen.afterunreached += unreached;
      const bool linked = next({"linked", "orphans"}) == "linked";
      orphans = orphans || !linked;
      unreached = next({"reached", "unreached"}) == "unreached";
      accepted = linked && !unreached;
      if (!accepted) next({"clear"});
    }
    next({accepted ? "accepted" : "rejected"});
    if (accepted) {
      seen.acceptedafterorphans += orphans;
      break;
    }
    ++seen.rejected;
  }
  next({"colours"});
  EXPECT_EQ(at, calls.size()) << "calls after the colours";
  return seen;
}

// Regression: generate linked through its own code, so a subclass's genpositions, genconnections,
// allconnected and clearconnections were never called. Each is called where the documented steps
// call it, and the galaxies stay those of a plain map.
TEST_F(Galaxy, GenerationCallsEachStepAsOverridden) {
  struct Case {
    int32_t seed, count;
    double radius, mindist;
    int32_t attempts;
  } cases[] = {{77, 36, 1, 1000, 3}, {11, 80, -900, 100, 2}, {3, 60, 600, 240, 4}};
  Watched total;
  auto check = [&](int32_t seed, const Case& c) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << c.count << " worlds");
    SeedRandom(seed);
    map plain;
    plain.generate(c.count, c.radius, c.mindist, c.attempts);
    const uint64_t want = Fingerprint(plain);
    SeedRandom(seed);
    WatchedMap watched;
    watched.generate(c.count, c.radius, c.mindist, c.attempts);
    EXPECT_EQ(Fingerprint(watched), want);
    const Watched seen = CheckCalls(watched.calls, c.count, c.attempts);
    total.rejected += seen.rejected;
    total.afterunreached += seen.afterunreached;
    total.acceptedafterorphans += seen.acceptedafterorphans;
  };
  for (const Case& c : cases) check(c.seed, c);
  for (int32_t seed = 1; seed <= 300 && !HasFailure(); ++seed) check(seed, {seed, 36, 1200, 240, 2048});
  // The seeds met every way through the steps.
  EXPECT_GT(total.rejected, 0);
  EXPECT_GT(total.afterunreached, 0);
  EXPECT_GT(total.acceptedafterorphans, 0);
}

// An override decides: a galaxy never reached is never accepted, and generate gives up as it
// would, told to the user, with the last set's worlds unlinked.
TEST_F(Galaxy, AnOverriddenStepDecidesTheGalaxy) {
  struct NeverReached : map {
    int32_t allconnected() const override { return 0; }
  };
  SeedRandom(4);
  NeverReached m;
  m.generate(36, 1200.0, 240.0, 3);
  ASSERT_EQ(h->notes.size(), 1u);
  EXPECT_EQ(h->notes[0].second, u"worldgen hiccuped, couldn't find a valid setup in 3 attempts.");
  EXPECT_EQ(m.worlds.Count(), 36) << "no orphan leaves a galaxy that is not reached";
  for (auto& w : m.worlds) EXPECT_EQ(w->connected, (std::array<Ref<world>, 3>{}));
}

// A hand-built galaxy in a row, coloured by the letters R, G and B; and its colours back.
void AddColours(map& m, const std::string& colours) {
  double x = 0;
  for (char c : colours) AddWorld(m, x += 10, 0, c == 'R' ? world::COLR : c == 'G' ? world::COLG : world::COLB);
}
std::string ColoursOf(const map& m) {
  std::string colours;
  for (auto& w : m.worlds) colours += "RGB"[w->color];
  return colours;
}

// Each step moves one world from the largest colour to the smallest (of equal counts the higher
// colour index, both ways) for one draw, until the counts differ by at most 2.
TEST_F(Galaxy, ColourBalancingMovesFromTheLargestToTheSmallest) {
  struct Case {
    const char* colours;
    std::array<int, 3> counts;
    int draws;
  } cases[] = {
      {"RRRRRR", {3, 1, 2}, 3},    // red to blue, to green, to blue
      {"GGGGG", {1, 3, 1}, 2},     // green to blue, then to red
      {"RRRRGGGG", {3, 3, 2}, 2},  // green (the higher of the largest) to blue, then red to blue
      {"BBBBRR", {2, 1, 3}, 1},
      {"RGB", {1, 1, 1}, 0},
      {"", {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    map m;
    AddColours(m, c.colours);
    SeedRandom(5);
    m.gencolors();
    const std::string colours = ColoursOf(m);
    EXPECT_EQ((std::array<int, 3>{static_cast<int>(std::count(colours.begin(), colours.end(), 'R')),
                                  static_cast<int>(std::count(colours.begin(), colours.end(), 'G')),
                                  static_cast<int>(std::count(colours.begin(), colours.end(), 'B'))}),
              c.counts)
        << c.colours;
    const int32_t after = RandomSeed();
    SeedRandom(5);
    for (int i = 0; i < c.draws; ++i) RandomDouble();
    EXPECT_EQ(after, RandomSeed()) << c.colours << ": one draw per step";
  }
}

// The world that changes is the (k + 1)-th of the largest colour in list order, k drawn as
// RandomInt(0, largest - 1). The expected draws come from the standard library's MINSTD generator
// (the runtime's sequence), over seeds across its range, which give every k.
TEST_F(Galaxy, ColourBalancingRecoloursTheDrawnWorld) {
  // Red 4, green 1, blue 1: one step, a red world turns blue (the higher of the smallest).
  const std::string colours = "RGRRBR";
  const int reds[] = {0, 2, 3, 5};
  std::set<int> drawn;
  for (int32_t seed = 1; seed < 2000000000; seed += 49999999) {
    map m;
    AddColours(m, colours);
    SeedRandom(seed);
    m.gencolors();
    std::minstd_rand e(static_cast<std::minstd_rand::result_type>(seed));
    const double a = e() & 0x1FFFFFFC, b = e() & 0x1FFFFFF8;
    const int k = static_cast<int>((a + b / 134217728.0) / 536870912.0 * 4);
    drawn.insert(k);
    std::string want = colours;
    want[static_cast<std::size_t>(reds[k])] = 'B';
    EXPECT_EQ(ColoursOf(m), want) << "seed " << seed << ", k " << k;
  }
  EXPECT_EQ(drawn.size(), 4u) << "every k drawn";
}

TEST(Connect, EqualDistancesNeverCompareEqual) {
  connect a{nullptr, 4.0}, b{nullptr, 4.0}, c{nullptr, 9.0};
  EXPECT_EQ(a.compare(b), -1);
  EXPECT_EQ(c.compare(a), 1);
  EXPECT_EQ(a.compare(c), -1);
}

}  // namespace
}  // namespace orbivane::testing
