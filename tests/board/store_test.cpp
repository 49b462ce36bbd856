// The store on SQLite, and the same tests on PostgreSQL when run under postgres.py.
#include "board/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "board/store_sql.h"
#include "tests/board/board_fixture.h"

namespace orbivane::testing {
namespace {

constexpr int64_t kT0 = 1798934400000;  // 2027-01-03 00:00 UTC

Submission Win(std::string seed, std::string name, int32_t ms, int64_t at, std::string digest) {
  return {std::move(digest), std::move(seed), 7, std::move(name), ms, ms / 30, "test", at, "bytes"};
}

class BoardStore : public ::testing::Test {
 protected:
  TestDatabase db;
  std::unique_ptr<Store> store = Store::Open(db.url(), {});
};

TEST_F(BoardStore, RanksEachPlayersBestFastestFirst) {
  store->Keep(Win("atlas2", "ada", 90000, kT0, "d1"));
  store->Keep(Win("atlas2", "bob", 80000, kT0 + 1, "d2"));
  store->Keep(Win("atlas2", "cy", 90000, kT0 + 2, "d3"));    // ties with ada, later
  store->Keep(Win("atlas2", "ada", 95000, kT0 + 3, "d4"));   // slower: ada keeps 90000
  store->Keep(Win("other", "dee", 10000, kT0 + 4, "d5"));
  const std::vector<Entry> want = {{1, "bob", 80000, kT0 + 1}, {2, "ada", 90000, kT0}, {3, "cy", 90000, kT0 + 2}};
  EXPECT_EQ(store->Top("atlas2", 10), want);
  EXPECT_EQ(store->Top("atlas2", 2), std::vector<Entry>(want.begin(), want.begin() + 2));
  EXPECT_EQ(store->Players("atlas2"), 3);
  EXPECT_EQ(store->Rank("atlas2", "cy"), want[2]);
  EXPECT_EQ(store->Rank("atlas2", "dee"), std::nullopt);
  EXPECT_EQ(store->Wins(), 5);

  // A faster win moves ada up, with the time of that win.
  const Kept kept = store->Keep(Win("atlas2", "ada", 70000, kT0 + 5, "d6"));
  EXPECT_EQ(kept.outcome, Kept::kNew);
  EXPECT_EQ(kept.standing, (Entry{1, "ada", 70000, kT0 + 5}));
  EXPECT_EQ(kept.players, 3);
  EXPECT_EQ(store->Rank("atlas2", "bob")->rank, 2);
}

TEST_F(BoardStore, RanksAgreeWithSortingEveryPlayersBest) {
  // Times crowd into few seconds, with ties and players bettering their best, in random order.
  std::mt19937 random(7);
  std::map<std::string, std::pair<int32_t, int64_t>> best;  // name: (ms, submitted)
  for (int i = 0; i < 300; ++i) {
    const std::string name = "p" + std::to_string(random() % 60);
    const int32_t ms = 40000 + static_cast<int32_t>(random() % 5) * 700 + static_cast<int32_t>(random() % 3);
    const int64_t at = kT0 + i / 4;  // several wins share a millisecond
    store->Keep(Win("atlas2", name, ms, at, "d" + std::to_string(i)));
    auto [it, fresh] = best.try_emplace(name, ms, at);
    if (!fresh && ms < it->second.first) it->second = {ms, at};
  }
  std::vector<std::pair<std::pair<int32_t, int64_t>, std::string>> order;
  for (const auto& [name, b] : best) order.push_back({b, name});
  std::sort(order.begin(), order.end());
  const std::vector<Entry> top = store->Top("atlas2", 1000);
  ASSERT_EQ(top.size(), order.size());
  EXPECT_EQ(store->Players("atlas2"), static_cast<int64_t>(order.size()));
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto standing = store->Rank("atlas2", order[i].second);
    ASSERT_TRUE(standing) << order[i].second;
    EXPECT_EQ(standing->ms, order[i].first.first) << order[i].second;
    EXPECT_EQ(top[static_cast<std::size_t>(standing->rank - 1)].name, order[i].second) << "rank " << standing->rank;
    // Equal times won at the same millisecond go by digest: somewhere among their own group.
    std::size_t first = i, last = i;
    while (first > 0 && order[first - 1].first == order[i].first) --first;
    while (last + 1 < order.size() && order[last + 1].first == order[i].first) ++last;
    EXPECT_GE(standing->rank, static_cast<int64_t>(first) + 1) << order[i].second;
    EXPECT_LE(standing->rank, static_cast<int64_t>(last) + 1) << order[i].second;
  }
}

TEST_F(BoardStore, ADatabaseOfTheFirstSchemaIsBroughtForward) {
  store.reset();
  TestDatabase old;
  {
    auto c = old.postgres() ? OpenPostgres(old.url(), 5000) : OpenSqlite(old.url(), 5000);
    c->Execute(sql::kVersionTable);
    c->Execute(sql::kSteps[0]);
    c->Query(sql::kFirstVersion, {int64_t{1}});
    c->Execute("INSERT INTO board_best (seed, name, ms, submitted, digest) VALUES"
               " ('atlas2', 'ada', 90000, 1, 'a'), ('atlas2', 'bob', 80000, 2, 'b'), ('atlas2', 'cy', 90500, 3, 'c')");
  }
  auto moved = Store::Open(old.url(), {});
  EXPECT_EQ(moved->Players("atlas2"), 3);
  EXPECT_EQ(moved->Rank("atlas2", "cy")->rank, 3);
  moved->Keep(Win("atlas2", "cy", 70000, 4, "c2"));
  EXPECT_EQ(moved->Rank("atlas2", "cy")->rank, 1);
  EXPECT_EQ(moved->Rank("atlas2", "ada")->rank, 3);
  EXPECT_EQ(moved->Players("atlas2"), 3);
}

TEST_F(BoardStore, KeepsOneReplayOnce) {
  EXPECT_EQ(store->Keep(Win("atlas2", "ada", 90000, kT0, "same")).outcome, Kept::kNew);
  const Kept again = store->Keep(Win("atlas2", "ada", 90000, kT0 + 1, "same"));
  EXPECT_EQ(again.outcome, Kept::kAgain);
  EXPECT_EQ(again.standing, (Entry{1, "ada", 90000, kT0}));
  const Kept taken = store->Keep(Win("atlas2", "eve", 90000, kT0 + 2, "same"));
  EXPECT_EQ(taken.outcome, Kept::kTaken);
  EXPECT_EQ(taken.owner, "ada");
  EXPECT_EQ(store->Wins(), 1);
  EXPECT_EQ(store->Players("atlas2"), 1);
}

TEST_F(BoardStore, ValuesAreBoundNeverSpliced) {
  const std::string name = "x'); DROP TABLE board_wins;--";
  const std::string seed = "a' OR '1'='1";
  store->Keep(Win(seed, name, 5000, kT0, "d'1"));
  store->Keep(Win("atlas2", "ada", 6000, kT0, "d2"));
  EXPECT_EQ(store->Top(seed, 10), (std::vector<Entry>{{1, name, 5000, kT0}}));
  EXPECT_EQ(store->Rank("atlas2", "ada' OR '1'='1"), std::nullopt);
  EXPECT_EQ(store->Wins(), 2);
}

TEST_F(BoardStore, ReopensWithEverythingAndRefusesALaterSchema) {
  store->Keep(Win("atlas2", "ada", 90000, kT0, "d1"));
  store.reset();
  store = Store::Open(db.url(), {});
  EXPECT_EQ(store->Wins(), 1);
  EXPECT_EQ(store->Rank("atlas2", "ada")->ms, 90000);

  auto c = db.postgres() ? OpenPostgres(db.url(), 5000) : OpenSqlite(db.url(), 5000);
  c->Query(sql::kSetVersion, {sql::kSchemaVersion + 1});
  store.reset();
  try {
    Store::Open(db.url(), {});
    ADD_FAILURE() << "a database of a later release was opened";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.what(), "the board database is from a later release (schema " +
                            std::to_string(sql::kSchemaVersion + 1) + ")");
  }
}

TEST_F(BoardStore, CountsSubmissionsPerAddressAndMinute) {
  EXPECT_EQ(store->CountSubmission("10.0.0.1", 100), 1);
  EXPECT_EQ(store->CountSubmission("10.0.0.1", 100), 2);
  EXPECT_EQ(store->CountSubmission("10.0.0.2", 100), 1);
  EXPECT_EQ(store->CountSubmission("10.0.0.1", 101), 1) << "a new minute starts from one";
  // A second store on the same database (another instance) counts on with it.
  auto other = Store::Open(db.url(), {});
  EXPECT_EQ(other->CountSubmission("10.0.0.1", 101), 2);
}

TEST_F(BoardStore, ManyThreadsShareThePool) {
  StoreSettings two;
  two.connections = 2;
  auto small = Store::Open(db.url(), two);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i)
        small->Keep(Win("atlas2", "p" + std::to_string(t), 1000 + i, kT0, "d" + std::to_string(t * 100 + i)));
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(small->Wins(), 80);
  EXPECT_EQ(small->Players("atlas2"), 8);
  EXPECT_EQ(small->Rank("atlas2", "p3")->ms, 1000);
}

TEST(BoardStoreUrl, PasswordsNeverShow) {
  struct Case {
    const char* url;
    const char* shown;
  } cases[] = {
      {"postgresql://board:s3cret@db.example:5432/board", "postgresql://board:***@db.example:5432/board"},
      {"postgresql://board:p%40ss@db/board?sslmode=require", "postgresql://board:***@db/board?..."},
      {"postgresql://board@db/board?password=s3cret", "postgresql://board@db/board?..."},
      {"postgresql:///board?host=/run/pg&password=s3cret", "postgresql:///board?..."},
      {"postgres://u:a:b@c@h/d", "postgres://u:***@h/d"},
      {"postgresql://db/board", "postgresql://db/board"},
      {"board.sqlite", "board.sqlite"},
  };
  for (const Case& c : cases) EXPECT_EQ(RedactedUrl(c.url), c.shown) << c.url;
}

TEST(BoardStoreUrl, AFailedConnectionNamesNoPassword) {
  try {
    Store::Open("postgresql://board:s3cret@/board?host=/nonexistent&connect_timeout=2", {});
    ADD_FAILURE() << "connected to nothing";
  } catch (const StoreError& e) {
    const std::string why = e.what();
    EXPECT_EQ(why.find("s3cret"), std::string::npos) << why;
    EXPECT_NE(why.find("postgresql://board:***@/board?..."), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace orbivane::testing

namespace orbivane::testing {
namespace {

// Registered for the PostgreSQL run only.
TEST(BoardPostgres, ComesBackAfterTheServerEndedItsConnections) {
  TestDatabase db;
  ASSERT_TRUE(db.postgres());
  auto store = Store::Open(db.url(), {});
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&, t] { store->Keep(Win("atlas2", "p" + std::to_string(t), 1000 + t, kT0, "d" + std::to_string(t))); });
  for (auto& t : writers) t.join();
  // The server ends every connection to this database, as a restart would: the pool's are broken.
  OpenPostgres(db.url(), 5000)->Query(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
      " WHERE datname = current_database() AND pid <> pg_backend_pid()");
  EXPECT_EQ(store->Wins(), 4);
  EXPECT_EQ(store->Keep(Win("atlas2", "p9", 900, kT0, "d9")).standing.rank, 1);
  EXPECT_EQ(store->Players("atlas2"), 5);
}

}  // namespace
}  // namespace orbivane::testing
