// The records store: what it keeps and reads back, seeds as bound text, bad files set aside byte
// for byte, records turned off (not the game) by an unusable folder or a failing disk, and two
// games writing at once.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "game/records.h"
#include "records_fixture.h"

namespace orbivane::testing {
namespace {

// Wins go in through one store and are read back through a second one, so the later checks rest on
// what reached the file and not on anything the first store held in memory.
TEST(Records, KeepEveryWinAndReadBackTheFastestPerSeed) {
  DataHome home;
  std::ostringstream messages;
  const std::vector<Win> played = {
      MakeWin("hello", 20000, kT0), MakeWin("nova 7", 90500, kT0 + 1000),
      MakeWin("hello", 25000, kT0 + 2000),  // slower: the best stays
      MakeWin("hello", 15000, kT0 + 3000),  // faster: the new best
      MakeWin("hello", 15000, kT0 + 4000),  // as fast: still the best time, one more win
  };
  {
    auto records = RecordStore::Open(home.file(), messages);
    ASSERT_TRUE(records) << messages.str();
    // The best time expected for that win's own seed just after it is recorded. The third entry is
    // 20000 although the win took 25000, because the slower run must not replace the best.
    const int32_t bests[] = {20000, 90500, 20000, 15000, 15000};
    for (std::size_t i = 0; i < played.size(); ++i) {
      EXPECT_TRUE(records->Record(played[i])) << i;
      std::optional<SeedBest> b = records->Best(played[i].seed);
      ASSERT_TRUE(b) << i;
      EXPECT_EQ(b->ms, bests[i]) << i;
      // The last field follows the newest win, not the fastest: after the 25000 win the best is
      // still 20000 but last has moved on to kT0 + 2000.
      EXPECT_EQ(b->last, played[i].when) << i;
    }
    EXPECT_FALSE(records->Best("Hello")) << "seeds are kept exactly as given (lower case)";
    EXPECT_FALSE(records->Best(""));
  }
  // Reopened, as the next run of the game: everything reads back equal.
  auto again = RecordStore::Open(home.file(), messages);
  ASSERT_TRUE(again);
  std::optional<std::vector<SeedBest>> bests = again->Bests();
  ASSERT_TRUE(bests);
  // The fields are seed, best time, number of wins and time of the newest win. The four hello wins
  // of 20000, 25000, 15000 and 15000 give 15000, 4 and kT0 + 4000.
  EXPECT_EQ(*bests, (std::vector<SeedBest>{{"hello", 15000, 4, kT0 + 4000}, {"nova 7", 90500, 1, kT0 + 1000}}));
  std::optional<std::vector<Win>> hello = again->Wins("hello");
  ASSERT_TRUE(hello);
  EXPECT_EQ(*hello, (std::vector<Win>{played[4], played[3], played[2], played[0]})) << "newest first";
  EXPECT_EQ(messages.str(), "");
}

TEST(Records, SeedsAreTextNeverSql) {
  DataHome home;
  std::ostringstream messages;
  auto records = RecordStore::Open(home.file(), messages);
  ASSERT_TRUE(records);
  // The last seed is built with an explicit length of 3, since a plain literal would end at its
  // NUL and store just "a".
  const std::string seeds[] = {
      "x'); DROP TABLE wins; --", "' OR '1'='1", "\"", "%", "_", "?1", "caf\xc3\xa9", std::string("a\0b", 3),
  };
  for (std::size_t i = 0; i < std::size(seeds); ++i)
    ASSERT_TRUE(records->Record(MakeWin(seeds[i], 1000 + static_cast<int32_t>(i), kT0))) << i;
  // Reading starts after all the seeds are stored, so a seed that acted as SQL or as a wildcard
  // would show up in the others' results. A "%" taken as a pattern, for one, would bring back
  // every row instead of one.
  for (std::size_t i = 0; i < std::size(seeds); ++i) {
    std::optional<std::vector<Win>> wins = records->Wins(seeds[i]);
    ASSERT_TRUE(wins) << i;
    ASSERT_EQ(wins->size(), 1u) << i;
    EXPECT_EQ((*wins)[0].seed, seeds[i]) << i;
    // The time is 1000 plus the seed's index, which ties the row found to the seed it was recorded
    // under.
    EXPECT_EQ((*wins)[0].ms, 1000 + static_cast<int32_t>(i)) << i;
  }
  // "a" would be found if the stored "a\0b" were cut at its NUL, or if the stored "_" were matched
  // as a one-character wildcard.
  EXPECT_FALSE(records->Best("a")) << "no pattern matching, no cut at a NUL";
  EXPECT_FALSE(records->Best("xyz"));
  EXPECT_EQ(records->Bests()->size(), std::size(seeds));
}

TEST(Records, BadFileIsKeptAsideByteForByteAndANewOneStarts) {
  DataHome home;
  // The generator has a fixed seed, so the same 5000 bytes come out on every run and a failure can
  // be repeated.
  std::mt19937 rng(14);
  std::string garbage(5000, '\0');
  for (char& c : garbage) c = static_cast<char>(rng());
  const fs::path other = home.dir() / "other.db";
  // This is a sound SQLite file with somebody else's table in it, so it has to be turned down for
  // what it holds and not because SQLite cannot read it. It lies outside the records folder.
  ASSERT_TRUE(RawSql(other, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')"));
  // The rows cover bytes that are no database, a valid database of another kind, and a records
  // file with part of its second 4096-byte block overwritten. The last row repeats the first row's
  // bytes to make copies compete for a name.
  struct Row {
    const char* what;
    std::string bytes;
  } rows[] = {
      {"random bytes", garbage},
      {"a line of text", "not a database\n"},
      {"another program's database", Slurp(other)},
      {"a damaged records file", DamagedRecords(home.file())},
      {"random bytes again, in the same second", garbage},
  };
  std::vector<std::pair<fs::path, std::string>> kept;
  for (const Row& row : rows) {
    // All rows share one folder, so this overwrites the new file the previous row started. That
    // row's store was closed at the end of its loop pass, so nothing still has the file open.
    WriteBytes(home.file(), row.bytes);
    std::ostringstream messages;
    auto records = RecordStore::Open(home.file(), messages);
    ASSERT_TRUE(records) << row.what << ": " << messages.str();
    std::smatch m;
    // The match results point into this string, so it needs a name and must outlive m; a temporary
    // from messages.str() would leave them dangling.
    const std::string said = messages.str();
    ASSERT_TRUE(std::regex_match(said, m, std::regex("orbivane: (.*) was damaged or not a records database; "
                                                     "kept it as (.*) and started a new one\n")))
        << row.what << ": " << said;
    EXPECT_EQ(m[1], home.file().string()) << row.what;
    const fs::path aside = m[2].str();
    EXPECT_EQ(aside.parent_path(), home.file().parent_path()) << row.what;
    // The stamp in the name counts whole seconds, so copies made within one second need the
    // optional "-N" ending to stay apart.
    EXPECT_TRUE(std::regex_match(aside.filename().string(),
                                 std::regex(R"(records\.sqlite\.corrupt-\d{8}T\d{6}Z(-\d+)?)")))
        << aside;
    EXPECT_EQ(Slurp(aside), row.bytes) << row.what;
    kept.emplace_back(aside, row.bytes);

    EXPECT_TRUE(records->Record(MakeWin("fresh", 4242, kT0))) << row.what;
    // The one seed is "fresh". Had anything been carried over from the damaged records file, some
    // of its 400 seeds would be counted too.
    EXPECT_EQ(records->Bests()->size(), 1u) << row.what << ": a new, empty file";
  }
  // Five set-aside copies, none overwritten by a later one.
  for (const auto& [path, bytes] : kept) EXPECT_EQ(Slurp(path), bytes) << path;
  // Comparing bytes cannot tell whether the first and last rows, which hold the same garbage,
  // ended up in one file. Collecting the paths in a set can: a shared name would leave four
  // entries instead of five.
  std::set<fs::path> names;
  for (const auto& k : kept) names.insert(k.first);
  EXPECT_EQ(names.size(), std::size(rows));
}

TEST(Records, LaterVersionsFileIsLeftAlone) {
  DataHome home;
  std::ostringstream messages;
  // The store returned here is a temporary that closes at the end of the statement, so the file is
  // closed before RawSql changes it.
  ASSERT_TRUE(RecordStore::Open(home.file(), messages));
  ASSERT_TRUE(RawSql(home.file(), "PRAGMA user_version = 99"));
  // Taken after the version is changed and before either way of opening is tried, so the
  // comparison below covers both Open and OpenToRead.
  const std::string before = Slurp(home.file());
  EXPECT_FALSE(RecordStore::Open(home.file(), messages));
  // The stream also served the first Open, so an exact match shows that creating the file printed
  // nothing.
  EXPECT_EQ(messages.str(), "orbivane: records are off: " + home.file().string() +
                                " was written by a later version of orbivane\n");
  std::string why;
  EXPECT_FALSE(RecordStore::OpenToRead(home.file(), &why));
  EXPECT_NE(why.find("later version"), std::string::npos) << why;
  EXPECT_EQ(Slurp(home.file()), before);
  for (const auto& entry : fs::directory_iterator(home.file().parent_path()))
    EXPECT_EQ(entry.path().string().find("corrupt"), std::string::npos) << "set aside: " << entry.path();
}

TEST(Records, FolderThatCannotBeMadeTurnsRecordsOffWithOneLine) {
  DataHome home;
  // A regular file stands where a parent folder is needed, so creating the folder fails whatever
  // the user's permissions are, even for root.
  WriteBytes(home.dir() / "plain-file", "x");
  const fs::path file = home.dir() / "plain-file" / "orbivane" / "records.sqlite";
  std::ostringstream messages;
  EXPECT_FALSE(RecordStore::Open(file, messages));
  // Searching with rfind from position 0 is a starts-with test. What follows the colon is left
  // unchecked apart from the line count.
  EXPECT_EQ(messages.str().rfind("orbivane: records are off: cannot create " + file.parent_path().string() + ": ", 0),
            0u) << messages.str();
  EXPECT_EQ(Lines(messages.str()), 1) << messages.str();
}

TEST(Records, WriteThatFailsForGoodTurnsRecordsOffOnceAndTheGameGoesOn) {
  DataHome home;
  // As a full disk would: the child may not grow any file once its records are open.
  const std::string said = Finish(StartChild([&] {
    std::ostringstream messages;
    auto records = RecordStore::Open(home.file(), messages);
    if (!records) return "not opened: " + messages.str();
    // By default SIGXFSZ ends a process that writes past the limit. With it ignored, the write
    // returns an error that the store can handle. The pipe to the parent is not a regular file, so
    // the limit does not stop the report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit tiny{1, 1};
    setrlimit(RLIMIT_FSIZE, &tiny);
    std::string results;
    // One digit is added per attempt, so "000" means that the first win failed and the two after
    // it were refused as well.
    for (int i = 0; i < 3; ++i) results += records->Record(MakeWin("full", 1000, kT0)) ? "1" : "0";
    results += records->off() ? " off " : " on ";
    results += records->Best("full") ? "best" : "none";
    return results + "\n" + messages.str();
  }));
  // The child sends its results on the first line and the store's messages after it, so the text
  // is split at the first newline.
  EXPECT_EQ(said.substr(0, said.find('\n')), "000 off none");
  const std::string messages = said.substr(said.find('\n') + 1);
  EXPECT_EQ(messages.rfind("orbivane: records are off: cannot write " + home.file().string() + ": ", 0), 0u)
      << messages;
  EXPECT_EQ(Lines(messages), 1) << "said once: " << messages;
}

// Regression: a game examining a new file read its marks one statement at a time, so a game that
// set the file up in between made it look half one thing, half another, and the file (records and
// all) was set aside as damaged.
TEST(Records, GamesStartingTogetherOnANewFileAllOpenIt) {
  constexpr int kGames = 6, kRounds = 12;
  // Each round needs a new folder, because the race to set the file up exists only while there is
  // no file.
  for (int round = 0; round < kRounds; ++round) {
    DataHome home;
    const std::vector<std::string> said =
        PlayTogether(home.file(), kGames, [](int, RecordStore& records) { records.Record(MakeWin("together", 1000, kT0)); });
    EXPECT_EQ(said, std::vector<std::string>(kGames, "")) << "round " << round;
    std::string why;
    auto records = RecordStore::OpenToRead(home.file(), &why);
    ASSERT_TRUE(records) << why;
    std::optional<std::vector<Win>> wins = records->Wins("together");
    ASSERT_TRUE(wins);
    // The six wins have the same seed, time and date, so this also shows that equal wins are kept
    // as separate rows and not merged.
    EXPECT_EQ(wins->size(), static_cast<std::size_t>(kGames)) << "round " << round;
    if (HasFailure()) break;
  }
}

TEST(Records, TwoGamesRecordingAtOnceKeepEveryWin) {
  DataHome home;
  constexpr int kWins = 500;
  // Both start together on a folder with no records file yet.
  const std::vector<std::string> said = PlayTogether(home.file(), 2, [](int g, RecordStore& records) {
    // The loop index is the win's time, so each of a game's wins can be told apart by its ms, from
    // 0 to 499.
    for (int i = 0; i < kWins; ++i) records.Record(MakeWin(g == 0 ? "one" : "two", i, kT0 + i));
  });
  EXPECT_EQ(said, (std::vector<std::string>{"", ""}));

  std::string why;
  auto records = RecordStore::OpenToRead(home.file(), &why);
  ASSERT_TRUE(records) << why;
  std::optional<std::vector<SeedBest>> bests = records->Bests();
  ASSERT_TRUE(bests);
  EXPECT_EQ(*bests, (std::vector<SeedBest>{{"one", 0, kWins, kT0 + kWins - 1}, {"two", 0, kWins, kT0 + kWins - 1}}));
  for (const char* seed : {"one", "two"}) {
    std::optional<std::vector<Win>> wins = records->Wins(seed);
    ASSERT_TRUE(wins);
    // A count of 500 could hide one win lost and another stored twice. Together with that count,
    // 500 different times rule this out.
    std::set<int32_t> times;
    for (const Win& w : *wins) times.insert(w.ms);
    EXPECT_EQ(times.size(), static_cast<std::size_t>(kWins)) << seed << ": each win once";
  }
}

// A file of the first release (schema 1, no replays) with wins in it, as that release made it.
TEST(Records, AnOlderFileMigratesForwardWithEveryWinKept) {
  DataHome home;
  // SQLite creates a missing file but not a missing folder, and no store has been opened here to
  // make it.
  fs::create_directories(home.file().parent_path());
  // The old layout is written out by hand so that the test does not depend on what the current
  // code creates. The user_version of 1 is what marks the file as schema 1.
  std::string sql =
      "CREATE TABLE wins (id INTEGER PRIMARY KEY, seed TEXT NOT NULL, seedvalue INTEGER NOT NULL,"
      " ms INTEGER NOT NULL, wonat INTEGER NOT NULL, version TEXT NOT NULL);"
      "CREATE INDEX wins_by_seed ON wins (seed, ms);"
      "PRAGMA application_id = 1332896374; PRAGMA user_version = 1;";
  std::vector<Win> old;
  for (int i = 0; i < 50; ++i) {
    // Odd indexes go to hello and even ones to nova 7, 25 wins each. Times repeat every seven
    // wins, from 20000 to 20222, so there are ties: index 8 is a nova 7 win of 20037.
    old.push_back({i % 2 ? "hello" : "nova 7", 1000 + i, 20000 + 37 * (i % 7), kT0 + i, "1.0.0"});
    sql += "INSERT INTO wins (seed, seedvalue, ms, wonat, version) VALUES ('" + old.back().seed + "', " +
           std::to_string(old.back().seedvalue) + ", " + std::to_string(old.back().ms) + ", " +
           std::to_string(old.back().when) + ", '1.0.0');";
  }
  ASSERT_TRUE(RawSql(home.file(), sql));

  std::ostringstream messages;
  {
    auto records = RecordStore::Open(home.file(), messages);
    ASSERT_TRUE(records) << messages.str();
    for (const char* seed : {"hello", "nova 7"}) {
      std::vector<Win> expected;
      for (const Win& w : old)
        if (w.seed == seed) expected.insert(expected.begin(), w);  // newest first
      // Wins returns an optional, and an empty one never equals a vector, so a failed read fails
      // here too.
      EXPECT_EQ(records->Wins(seed), expected) << seed;
      EXPECT_FALSE(records->BestReplay(seed)) << seed << ": the old wins have no replay";
    }
    // A new win keeps its replay; the best replay is the fastest win's that has one.
    EXPECT_TRUE(records->Record(MakeWin("hello", 30000, kT0 + 100), "slow replay"));
    EXPECT_TRUE(records->Record(MakeWin("hello", 25000, kT0 + 101), "fast replay"));
    // This ties with the win before it at 25000, and the earlier replay is expected to stay the
    // best.
    EXPECT_TRUE(records->Record(MakeWin("hello", 25000, kT0 + 102), "as fast, later"));
    // At 10 ms this is the fastest hello win, but it comes without a replay, so BestReplay has to
    // pass over it.
    EXPECT_TRUE(records->Record(MakeWin("hello", 10, kT0 + 103)));
    EXPECT_EQ(records->BestReplay("hello"), "fast replay");
    // The 25 migrated hello wins and the 4 just recorded, with or without a replay, make 29.
    EXPECT_EQ(records->Best("hello")->wins, 29);
  }
  std::string why;
  auto again = RecordStore::OpenToRead(home.file(), &why);
  ASSERT_TRUE(again) << why;
  EXPECT_EQ(again->BestReplay("hello"), "fast replay") << "kept in the file";
  EXPECT_EQ(again->Wins("nova 7")->size(), 25u);
  EXPECT_EQ(messages.str(), "");
}

}  // namespace
}  // namespace orbivane::testing
