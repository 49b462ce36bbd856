// Shared set-up for the records tests: a temporary data folder that XDG_DATA_HOME points into (so
// nothing reads or writes the user's records), local time pinned to UTC, file helpers (reading a
// file whole is Slurp, from run_program.h), damaged records files, and games as child processes
// that start together.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/records.h"
#include "tests/run_program.h"

namespace orbivane::testing {

namespace fs = std::filesystem;

// A time for the wins the tests keep: 2025-12-06 05:46:40 UTC, in ms since 1970.
constexpr int64_t kT0 = 1765000000000;

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Sets an environment variable for its lifetime (none: unset), then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }

 private:
  void Set(const std::optional<std::string>& v) {
    if (v) setenv(name_, v->c_str(), 1);
    else unsetenv(name_);
    tzset();
  }
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh folder for XDG_DATA_HOME, removed afterwards.
class DataHome {
 public:
  DataHome() : dir_(MakeDir()), xdg_("XDG_DATA_HOME", dir_.string()), tz_("TZ", "UTC0") {}
  ~DataHome() { fs::remove_all(dir_); }

  const fs::path& dir() const { return dir_; }
  // Where the game keeps its records under this folder.
  fs::path file() const { return dir_ / "orbivane" / "records.sqlite"; }

 private:
  static fs::path MakeDir() {
    std::string templ = (fs::path(::testing::TempDir()) / "orbivane-data-XXXXXX").string();
    if (!mkdtemp(templ.data())) ADD_FAILURE() << "mkdtemp " << templ;
    return templ;
  }
  fs::path dir_;
  ScopedEnv xdg_, tz_;
};

// Runs SQL on a file directly, as another program (or a hand) would; false on any error.
inline bool RawSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) ADD_FAILURE() << sqlite3_errmsg(db) << " in: " << sql;
  sqlite3_close(db);
  return ok;
}

inline Win MakeWin(const std::string& seed, int32_t ms, int64_t when) { return {seed, 1234, ms, when, "9.8.7"}; }

inline int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A records file from a hand-made list of wins, then damaged inside its table pages.
inline std::string DamagedRecords(const fs::path& file) {
  std::ostringstream messages;
  {
    auto records = RecordStore::Open(file, messages);
    for (int i = 0; i < 400; ++i) records->Record(MakeWin("seed " + std::to_string(i), i, kT0));
  }
  std::string bytes = Slurp(file);
  for (std::size_t i = 4096 + 8; i < 4096 + 700 && i < bytes.size(); ++i) bytes[i] = 'A';
  fs::remove(file);
  return bytes;
}

// A child process running a body that returns what it has to say, and the pipe it says it on.
struct Child {
  pid_t pid = -1;
  int out = -1;
};

template <typename F>
inline Child StartChild(F body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string said = body();
    _exit(write(fds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 2);
  }
  close(fds[1]);
  return {pid, fds[0]};
}

// What the child said, once it has ended.
inline std::string Finish(const Child& child) {
  if (child.pid < 0) return "[no child]";
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(child.out, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(child.out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "[child failed]";
  return out;
}

// Games, one child each, that all wait at one pipe until every one is started, then open the
// records at file together and play(g, records); a win still waiting for its turn is written at
// close. What each game said, in order ("" when all went well).
template <typename Play>
std::vector<std::string> PlayTogether(const fs::path& file, int games, Play play) {
  int go[2];
  if (pipe(go) != 0) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  std::vector<Child> started;
  for (int g = 0; g < games; ++g)
    started.push_back(StartChild([&, g] {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) return std::string("no start signal");
      std::ostringstream messages;
      {
        auto records = RecordStore::Open(file, messages);
        if (!records) return "not opened: " + messages.str();
        play(g, *records);
      }
      return messages.str();
    }));
  close(go[0]);
  close(go[1]);  // every game reads the end of the pipe: go
  std::vector<std::string> said;
  for (const Child& c : started) said.push_back(Finish(c));
  return said;
}

}  // namespace orbivane::testing
