// The records file as a file: games starting together on a damaged file, a damaged file set aside
// with its log whatever step a kill stops it at, and what is not a regular file refused at once.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "game/records.h"
#include "game/records_aside.h"
#include "records_fixture.h"

namespace orbivane::testing {
namespace {

// The set-aside copies beside file (their -wal and -shm not counted).
std::vector<fs::path> Copies(const fs::path& file) {
  std::vector<fs::path> out;
  const std::regex name(R"(records\.sqlite\.corrupt-\d{8}T\d{6}Z(-\d+)?)");
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    if (std::regex_match(e.path().filename().string(), name)) out.push_back(e.path());
  return out;
}

std::string SetAsideLine(const fs::path& file, const fs::path& copy) {
  return "orbivane: " + file.string() + " was damaged or not a records database; kept it as " + copy.string() +
         " and started a new one\n";
}

// ---- a damaged file whose newest wins are in its log -----------------------------------------
struct LoggedFile {
  std::string main, wal, shm;
};

uint32_t BigEndian32(const std::string& b, std::size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}

// A records file as a game killed while playing leaves it, its last 300 wins still in the -wal
// (a game folds the log back only when it closes), and then damaged in a page of the main file
// that the log does not hold: a table leaf among the first 400 wins.
LoggedFile DamagedWithLog(const fs::path& file) {
  std::ostringstream messages;
  {
    auto records = RecordStore::Open(file, messages);
    for (int i = 0; i < 400; ++i) records->Record(MakeWin("kept " + std::to_string(i), i, kT0));
  }
  Finish(StartChild([&] {
    auto records = RecordStore::Open(file, messages);
    for (int i = 0; i < 300; ++i) records->Record(MakeWin("logged " + std::to_string(i), i, kT0));
    records.release();  // killed: never closed
    return std::string();
  }));
  LoggedFile f{Slurp(file), Slurp(file.string() + "-wal"), Slurp(file.string() + "-shm")};
  if (f.wal.size() < 32) {
    ADD_FAILURE() << "no log";
    return f;
  }
  const std::size_t page = BigEndian32(f.wal, 8);
  std::set<uint32_t> logged;
  for (std::size_t at = 32; at + 24 + page <= f.wal.size(); at += 24 + page) logged.insert(BigEndian32(f.wal, at));
  for (uint32_t p = 2; p * page <= f.main.size(); ++p) {
    const std::size_t at = (p - 1) * page;
    if (logged.count(p) || f.main[at] != 0x0D) continue;
    std::fill(f.main.begin() + long(at), f.main.begin() + long(at + page), 'A');
    WriteBytes(file, f.main);
    return f;
  }
  ADD_FAILURE() << "no table leaf outside the log";
  return f;
}

void Put(const fs::path& file, const LoggedFile& f) {
  WriteBytes(file, f.main);
  WriteBytes(file.string() + "-wal", f.wal);
  WriteBytes(file.string() + "-shm", f.shm);
}

// Regression: every game that found the file damaged tried to move it aside, and those that came
// second said it could not be moved ("No such file or directory") and kept no win all run.
TEST(RecordsAside, GamesStartingTogetherOnADamagedFileAllKeepTheirWins) {
  constexpr int kGames = 6, kRounds = 6;
  std::string bad;
  {
    DataHome scratch;
    bad = DamagedRecords(scratch.file());
  }
  for (int round = 0; round < kRounds; ++round) {
    DataHome home;
    WriteBytes(home.file(), bad);
    const std::vector<std::string> said = PlayTogether(
        home.file(), kGames, [](int g, RecordStore& records) { records.Record(MakeWin("after", 1000 + g, kT0)); });
    const std::vector<fs::path> copies = Copies(home.file());
    ASSERT_EQ(copies.size(), 1u) << "round " << round;
    EXPECT_EQ(Slurp(copies[0]), bad);
    EXPECT_EQ(std::count(said.begin(), said.end(), SetAsideLine(home.file(), copies[0])), 1) << "round " << round;
    EXPECT_EQ(std::count(said.begin(), said.end(), ""), kGames - 1) << "round " << round << ": " << said[0];
    std::string why;
    auto records = RecordStore::OpenToRead(home.file(), &why);
    ASSERT_TRUE(records) << why;
    EXPECT_EQ(records->Wins("after")->size(), std::size_t(kGames)) << "round " << round;
    if (HasFailure()) break;
  }
}

// Regression: a kill after the file was moved but before its -wal left the log under the old
// name; the next game started a new file beside it, the log vanished with it, and the copy kept
// aside had lost its last wins. And a copy set aside without a kill had its log folded in.
TEST(RecordsAside, AKillAtAnyStepOfSettingAsideLosesNothing) {
  LoggedFile bad;
  {
    DataHome scratch;
    bad = DamagedWithLog(scratch.file());
  }
  ASSERT_FALSE(HasFailure());
  for (int stop = 0; stop <= 4; ++stop) {  // 0: no kill; else after that step
    DataHome home;
    Put(home.file(), bad);
    if (stop > 0) {
      const pid_t pid = fork();
      if (pid == 0) {
        FolderLock lock(home.file().parent_path(), FolderLock::Mode::Exclusive);
        SetAside(home.file(), [stop](int step) {
          if (step == stop) raise(SIGKILL);
        });
        _exit(0);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "stop " << stop;
    }
    std::ostringstream messages;  // the next game
    auto records = RecordStore::Open(home.file(), messages);
    ASSERT_TRUE(records) << "stop " << stop << ": " << messages.str();
    EXPECT_TRUE(records->Record(MakeWin("next", 1, kT0)));
    const std::vector<fs::path> copies = Copies(home.file());
    ASSERT_EQ(copies.size(), 1u) << "stop " << stop;
    EXPECT_EQ(messages.str(), SetAsideLine(home.file(), copies[0])) << "stop " << stop;
    EXPECT_TRUE(Slurp(copies[0]) == bad.main) << "stop " << stop << ": the file kept as it was";
    EXPECT_TRUE(Slurp(copies[0].string() + "-wal") == bad.wal) << "stop " << stop << ": and its log with it";
    EXPECT_TRUE(fs::exists(copies[0].string() + "-shm")) << "stop " << stop;
    EXPECT_FALSE(fs::exists(home.file().string() + ".aside")) << "stop " << stop;
    EXPECT_EQ(records->Bests()->size(), 1u) << "stop " << stop << ": a new file, the old log not in it";
  }
}

// ---- what is not a regular file ----------------------------------------------------------------
bool MakeSocket(const fs::path& p) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string name = p.string();
  if (fd < 0 || name.size() >= sizeof a.sun_path) return false;
  std::copy(name.begin(), name.end(), a.sun_path);
  const bool ok = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Regression: `orbivane --records` waited for ever on a FIFO, and so did a game on a FIFO for a log.
TEST(RecordsAside, WhatIsNotARegularFileIsRefusedAtOnce) {
  struct Row {
    const char* what;
    const char* suffix;  // of the path made: "" for the file, "-wal" for its log
    std::function<bool(const fs::path&)> make;
  } rows[] = {
      {"a FIFO", "", [](const fs::path& p) { return mkfifo(p.c_str(), 0600) == 0; }},
      {"a socket", "", MakeSocket},
      {"a device", "", [](const fs::path& p) { return symlink("/dev/null", p.c_str()) == 0; }},
      {"a FIFO for its log", "-wal", [](const fs::path& p) { return mkfifo(p.c_str(), 0600) == 0; }},
  };
  for (const Row& row : rows) {
    DataHome home;
    std::ostringstream made;
    if (*row.suffix) {
      ASSERT_TRUE(RecordStore::Open(home.file(), made)) << made.str();  // a good file, in WAL mode
    }
    fs::create_directories(home.file().parent_path());
    const fs::path odd = home.file().string() + row.suffix;
    ASSERT_TRUE(row.make(odd)) << row.what;
    const std::string said = Finish(StartChild([&] {
      alarm(20);  // a hang fails the child
      std::string why;
      const bool read = RecordStore::OpenToRead(home.file(), &why) != nullptr;
      std::ostringstream messages;
      const bool opened = RecordStore::Open(home.file(), messages) != nullptr;
      return std::string(read || opened ? "opened\n" : "") + why + "\n" + messages.str();
    }));
    EXPECT_EQ(said, odd.string() + " is not a regular file\norbivane: records are off: " + odd.string() +
                        " is not a regular file\n")
        << row.what;
    struct stat st {};
    EXPECT_TRUE(lstat(odd.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) << row.what << ": left as it was";
    EXPECT_TRUE(Copies(home.file()).empty()) << row.what << ": nothing set aside";
  }
}

}  // namespace
}  // namespace orbivane::testing
