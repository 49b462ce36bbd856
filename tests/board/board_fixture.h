// Shared set-up for the board's tests: a fresh database for each test, a SQLite file in the test's
// scratch folder or, when ORBIVANE_TEST_POSTGRES names a state file of postgres.py, a new database
// on that server (the same tests run against both); a board serving on a free loopback port; and a
// stand-in for the re-simulation where a test needs a verdict it chooses.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "board/board.h"
#include "board/store.h"
#include "tests/board/stand_in_verifier.h"
#include "tests/run_program.h"

namespace orbivane::testing {

using namespace orbivane::board;

// The URL of the tests' PostgreSQL server, empty when the tests run on SQLite.
inline std::string PostgresServerUrl() {
  const char* state = std::getenv("ORBIVANE_TEST_POSTGRES");
  if (!state || !*state) return {};
  std::ifstream in(state);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const std::size_t at = s.find("\"url\": \"");
  if (at == std::string::npos) ADD_FAILURE() << "no url in " << state;
  if (at == std::string::npos) return {};
  return s.substr(at + 8, s.find('"', at + 8) - at - 8);
}

// A database of the running test's own, dropped at the end (PostgreSQL) or in its scratch folder.
class TestDatabase {
 public:
  TestDatabase() {
    server_ = PostgresServerUrl();
    if (server_.empty()) {
      url_ = (ScratchDir("board") / "board.sqlite").string();
      return;
    }
    static std::atomic<int> count{0};
    name_ = "t" + std::to_string(getpid()) + "_" + std::to_string(count++);
    OpenPostgres(server_, 30000)->Execute(("CREATE DATABASE " + name_).c_str());
    url_ = server_;
    url_.replace(url_.find("/postgres?"), 10, "/" + name_ + "?");
  }
  ~TestDatabase() {
    if (!name_.empty()) OpenPostgres(server_, 30000)->Execute(("DROP DATABASE " + name_ + " WITH (FORCE)").c_str());
  }
  const std::string& url() const { return url_; }
  bool postgres() const { return !name_.empty(); }

 private:
  std::string server_, url_, name_;
};

// A board on 127.0.0.1 at a free port, serving from its own thread until it goes.
class TestBoard {
 public:
  TestBoard(Store& store, const Verifier& verifier, BoardSettings settings)
      : board_(store, verifier, std::move(settings), log_) {
    board_.Install(server_);
    port_ = Bind(server_, "127.0.0.1", 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~TestBoard() { Stop(); }
  // Stops serving; the log is complete from then on.
  void Stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }
  // A client of this board.
  httplib::Client Client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(30, 0);
    return c;
  }
  int port() const { return port_; }
  // What the board logged, once it has stopped.
  std::string log() {
    Stop();
    return log_.str();
  }

 private:
  std::ostringstream log_;
  Board board_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace orbivane::testing
