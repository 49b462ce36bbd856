// Shared set-up for the records tests: a temporary data folder that XDG_DATA_HOME points into (so
// nothing reads or writes the user's records), local time pinned to UTC, and file helpers (reading
// a file whole is Slurp, from run_program.h).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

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

}  // namespace orbivane::testing
