// Conquest rules: prices, purchases, the game tick with its cascade, victory.
#include "game_fixture.h"

namespace orbivane::testing {
namespace {

using Rules = GameTest;

TEST_F(Rules, PriceFollowsTheOwnedNeighbours) {
  // A green world of base cost 70 with three neighbours, of which `owned` are the player's.
  struct Row {
    int owned;
    bool own_it;
    std::vector<int32_t> cost;
    const char* note;
  } rows[] = {
      {0, false, {}, "no owned neighbour: not for sale"},
      {1, false, {0, 70, 0}, "one owned neighbour: base cost in its own colour"},
      {2, false, {0, 70, 0}, "two owned neighbours"},
      {3, false, {0, 0, 0}, "surrounded: free"},
      {3, true, {}, "already owned"},
  };
  for (const Row& row : rows) {
    map m;
    auto you = std::make_shared<player>();
    auto w = AddWorld(m, 0, 0, world::COLG, 70);
    for (int i = 0; i < 3; ++i) {
      auto n = AddWorld(m, 100 + i, 0, world::COLR);
      if (i < row.owned) n->owner = you;
      Link(w, n);
    }
    if (row.own_it) w->owner = you;
    EXPECT_EQ(w->getcost(you), row.cost) << row.note;
  }
}

TEST_F(Rules, PurchaseNeedsTheFullPrice) {
  struct Row {
    std::array<int32_t, 3> stock, left;
    bool bought;
    const char* note;
  } rows[] = {
      {{30, 0, 0}, {0, 0, 0}, true, "exact price"},
      {{45, 7, 9}, {15, 7, 9}, true, "only the world's own colour is paid"},
      {{29, 500, 500}, {29, 500, 500}, false, "one short in the world's colour"},
  };
  for (const Row& row : rows) {
    map m;
    auto you = std::make_shared<player>();
    you->resource = row.stock;
    auto home = AddWorld(m, 0, 0, world::COLG);
    auto target = AddWorld(m, 100, 0, world::COLR, 30);
    home->owner = you;
    Link(home, target);
    EXPECT_EQ(purchase(target, you), row.bought ? 1 : 0) << row.note;
    EXPECT_EQ(you->resource, row.left) << row.note;
    EXPECT_EQ(target->owner == you, row.bought) << row.note;
  }
}

TEST_F(Rules, NothingIsForSaleWithoutABorder) {
  // A galaxy whose linking failed: no links, so nothing borders the player's worlds.
  map m;
  auto you = std::make_shared<player>();
  you->resource = {1000, 1000, 1000};
  auto home = AddWorld(m, 0, 0, world::COLR);
  auto other = AddWorld(m, 50, 0, world::COLR);
  home->owner = you;
  EXPECT_TRUE(other->getcost(you).empty());
  EXPECT_EQ(purchase(other, you), 0);
  EXPECT_EQ(purchase(nullptr, you), 0);
  EXPECT_EQ(purchase(other, nullptr), 0);
  for (int i = 0; i < 3; ++i) m.updategame(you);
  EXPECT_EQ(you->resource, (std::array<int32_t, 3>{1003, 1000, 1000}));
  EXPECT_EQ(m.allownedby(you), 0);
}

TEST_F(Rules, TickPaysIncomeAndCapturesSurroundedWorlds) {
  map m;
  auto you = std::make_shared<player>();
  auto w = Prism(m);
  // Owning 0, 1, 2 and 4 leaves 3 (neighbours 0, 4, 5) and 5 (2, 3, 4) two-thirds surrounded.
  for (int i : {0, 1, 2, 4}) w[i]->owner = you;
  m.updategame(you);
  EXPECT_EQ(you->resource, (std::array<int32_t, 3>{1, 2, 1})) << "one unit per owned world";
  EXPECT_EQ(w[3]->owner, nullptr);
  EXPECT_EQ(w[5]->owner, nullptr);

  // With 5 owned too, 3 is surrounded and joins; it earns only from the next tick.
  w[5]->owner = you;
  you->resource = {};
  m.updategame(you);
  EXPECT_EQ(w[3]->owner, you);
  EXPECT_EQ(you->resource, (std::array<int32_t, 3>{1, 2, 2}));
  EXPECT_EQ(m.allownedby(you), 1);
}

TEST_F(Rules, CapturesCascadeForwardButNotBackward) {
  // d borders a, b, c; e borders a, b, d; f borders c, d, e. With a, b, c owned, each capture
  // completes the surrounding of the next.
  map chain;
  auto you = std::make_shared<player>();
  auto a = AddWorld(chain, 0, 0, 0), b = AddWorld(chain, 1, 0, 1), c = AddWorld(chain, 2, 0, 2);
  auto d = AddWorld(chain, 3, 0, 0), e = AddWorld(chain, 4, 0, 1), f = AddWorld(chain, 5, 0, 2);
  Link(d, a), Link(d, b), Link(d, c);
  Link(e, a), Link(e, b), Link(e, d);
  Link(f, c), Link(f, d), Link(f, e);
  for (auto& x : {a, b, c}) x->owner = you;
  chain.updategame(you);
  EXPECT_EQ(d->owner, you);
  EXPECT_EQ(e->owner, you);
  EXPECT_EQ(f->owner, you) << "captures cascade forward within one tick";

  // The same worlds listed in reverse: a world earlier in the list waits for the next tick.
  map back;
  for (auto& x : {f, e, d, c, b, a}) back.worlds.AddLast(x);
  for (auto& x : {d, e, f}) x->owner = nullptr;
  back.updategame(you);
  EXPECT_EQ(d->owner, you);
  EXPECT_EQ(e->owner, nullptr);
  EXPECT_EQ(f->owner, nullptr);
  back.updategame(you);
  EXPECT_EQ(e->owner, you);
  EXPECT_EQ(f->owner, nullptr);
  back.updategame(you);
  EXPECT_EQ(f->owner, you);
  chain.clearconnections();
}

TEST_F(Rules, AnEmptyGalaxyIsOwned) {
  map m;
  EXPECT_EQ(m.allownedby(std::make_shared<player>()), 1);
}

}  // namespace
}  // namespace orbivane::testing
