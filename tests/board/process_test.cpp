// orbivane-board as a process: its options and exit statuses, and a board killed in the middle of
// writes (SIGKILL) that loses no win it acknowledged, on real replays. On SQLite, and on
// PostgreSQL under postgres.py.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "boardlink/encoding.h"
#include "boardlink/json.h"
#include "tests/board/board_fixture.h"
#include "tests/board/replays_fixture.h"

namespace orbivane::testing {
namespace {

// A port nothing listens on now.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// The board program running with args, its standard error in a file, until it is killed or stops.
class BoardProcess {
 public:
  BoardProcess(const std::vector<std::string>& args, const std::filesystem::path& err) {
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv = {const_cast<char*>(ORBIVANE_BOARD_PROGRAM)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      freopen(err.c_str(), "a", stderr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~BoardProcess() {
    if (pid_ > 0) Kill(SIGKILL);
  }
  // Sends sig and waits for the end; the exit status, or -1 when it was killed.
  int Kill(int sig) {
    kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

// Waits until the board on port answers its health check.
bool Healthy(int port) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(0, 200000);
  for (int i = 0; i < 150; ++i) {
    if (const auto r = c.Get("/api/health"); r && r->status == 200) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string Body(const std::string& name, const std::string& replay) {
  return Json().Add("name", name).Add("replay", Base64Encode(replay)).str();
}

TEST(BoardProcess, KilledInTheMiddleOfWritesLosesNoAcknowledgedWin) {
  const std::vector<std::string> games = Variants(RecordWin(u"atlas2").bytes, 4000);
  ASSERT_EQ(games.size(), 4000u);
  TestDatabase db;
  const auto dir = ScratchDir("board-kill");
  const int port = FreePort();
  const std::vector<std::string> args = {"--db", db.url(), "--listen", "127.0.0.1:" + std::to_string(port),
                                         "--submits-per-minute", "0"};
  auto board = std::make_unique<BoardProcess>(args, dir / "stderr");
  ASSERT_TRUE(Healthy(port));

  // Eight writers, each win under a name of its own, until the board dies under them.
  std::mutex mutex;
  std::vector<std::string> acknowledged;
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w)
    writers.emplace_back([&, w] {
      httplib::Client c("127.0.0.1", port);
      for (int i = w; !stop && i < static_cast<int>(games.size()); i += 8) {
        const std::string name = "w" + std::to_string(i);
        ++sent;
        const auto r = c.Post("/api/wins", Body(name, games[static_cast<std::size_t>(i)]), "application/json");
        if (!r) break;  // the board is gone
        std::lock_guard lock(mutex);
        if (r->status == 201) acknowledged.push_back(name);
      }
    });
  while (sent < 300) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(board->Kill(SIGKILL), -1);
  stop = true;
  for (auto& t : writers) t.join();
  ASSERT_GT(acknowledged.size(), 200u);

  // Started again on the same database: every acknowledged win is there.
  board = std::make_unique<BoardProcess>(args, dir / "stderr");
  ASSERT_TRUE(Healthy(port));
  httplib::Client c("127.0.0.1", port);
  std::size_t found = 0;
  for (const std::string& name : acknowledged) {
    const auto r = c.Get("/api/rank?seed=atlas2&name=" + name);
    found += r && r->status == 200;
  }
  EXPECT_EQ(found, acknowledged.size());
  auto store = Store::Open(db.url(), {});
  EXPECT_GE(store->Wins(), static_cast<int64_t>(acknowledged.size()));
  EXPECT_EQ(board->Kill(SIGTERM), 0) << "a stop by signal ends it cleanly";
}

TEST(BoardProcess, OptionsAndTheirMistakes) {
  const auto dir = ScratchDir("board-options");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--version"}, 0, ""},
      {{"--listen"}, 2, "orbivane-board: --listen needs a value\n"},
      {{"--listen", "8088"}, 2, "orbivane-board: --listen takes HOST:PORT, e.g. 127.0.0.1:8088\n"},
      {{"--threads", "0"}, 2, "orbivane-board: --threads takes a whole number from 1 to 1024\n"},
      {{"--frobnicate"}, 2, "orbivane-board: unknown option --frobnicate\n"},
      {{"--db", (dir / "no" / "such" / "folder" / "b.sqlite").string()}, 1, "orbivane-board: SQLite: cannot open"},
      {{"--db", "postgresql://board:s3cret@/board?host=/nonexistent"}, 1,
       "orbivane-board: PostgreSQL: cannot connect to postgresql://board:***@/board?...: "},
  };
  for (const Case& c : cases) {
    const ProgramResult r = RunProgram("", ORBIVANE_BOARD_PROGRAM, c.args, dir);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[0];
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
  }
  EXPECT_EQ(RunProgram("", ORBIVANE_BOARD_PROGRAM, {"--version"}, dir).out, "orbivane-board " ORBIVANE_PROJECT_VERSION "\n");
}

}  // namespace
}  // namespace orbivane::testing
