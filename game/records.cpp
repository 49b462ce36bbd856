// The records file: finding it, opening or starting it (setting a bad one aside), and the few
// prepared statements that write and read wins.
//
// Index: helpers -- where -- examining a file -- opening -- writing -- reading
// Not here: setting a bad file aside and the folder lock (records_aside.cpp).
#include "game/records.h"
#include "game/userdirs.h"
#include "game/records_aside.h"
#include "game/records_sql.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <utility>

namespace orbivane {

namespace fs = std::filesystem;

namespace {

// ---- helpers ------------------------------------------------------------------------------------
using records_sql::kApplicationId;
using records_sql::kSchemaVersion;
using records_sql::kSteps;

// A connection that closes itself unless handed on.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close(db); }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

// The file is unreadable as a database, or damaged.
bool IsDamage(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

bool IsBusy(int rc) {
  rc &= 0xff;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// The first column of a one-row query as text; SQLITE_OK, or the failure.
int QueryText(sqlite3* db, const char* sql, std::string* out) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      *out = t ? reinterpret_cast<const char*>(t) : "";
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(s);
  return rc;
}

std::string ColumnText(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, i)))
           : std::string();
}

// NOTE: the file may have been edited by hand; numbers out of range are clamped, not wrapped.
int32_t ColumnInt32(sqlite3_stmt* s, int i, int64_t lo) {
  return static_cast<int32_t>(std::clamp<int64_t>(sqlite3_column_int64(s, i), lo,
                                                  std::numeric_limits<int32_t>::max()));
}

// Which file a path names now, so a file replaced meanwhile is not taken for the one examined.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

FileId IdOf(const fs::path& p) {
  struct stat st {};
  if (stat(p.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

// ---- examining a file ---------------------------------------------------------------------------
enum class Verdict { Ours, Blank, Foreign, Later, Failed };

// Reads only: whether the open database is a records database, a blank file, something else
// (Foreign), or one from a later release. *why gets SQLite's words on Failed; *schema, when given,
// the schema version the file carries.
// NOTE: one statement, so one snapshot: another game may set up a new file between two statements,
// and marks read half before and half after would look like someone else's file.
Verdict Identify(sqlite3* db, std::string* why, int64_t* schema = nullptr) {
  int64_t app = 0, version = 0, tables = 0;
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, records_sql::kIdentify, -1, &s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    app = sqlite3_column_int64(s, 0), version = sqlite3_column_int64(s, 1), tables = sqlite3_column_int64(s, 2);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  if (IsDamage(rc)) return Verdict::Foreign;
  if (rc != SQLITE_OK) {
    *why = sqlite3_errmsg(db);
    return Verdict::Failed;
  }
  if (schema) *schema = version;
  if (app == kApplicationId && version >= 1) return version > kSchemaVersion ? Verdict::Later : Verdict::Ours;
  if (app == 0 && version == 0 && tables == 0) return Verdict::Blank;
  return Verdict::Foreign;
}

// Identify, after checking the whole file: a damaged one counts as Foreign.
Verdict Examine(sqlite3* db, std::string* why) {
  std::string check;
  const int rc = QueryText(db, "PRAGMA quick_check(1)", &check);
  if (IsDamage(rc) || (rc == SQLITE_OK && check != "ok")) return Verdict::Foreign;
  if (rc != SQLITE_OK) {
    *why = sqlite3_errmsg(db);
    return Verdict::Failed;
  }
  return Identify(db, why);
}

// Brings a blank or older file to the current schema in one transaction, looking again inside it:
// another game may have started the file meanwhile.
Verdict Migrate(sqlite3* db, std::string* why) {
  int64_t version = 0;
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  Verdict v = rc == SQLITE_OK ? Identify(db, why, &version) : Verdict::Failed;
  if (v == Verdict::Ours || v == Verdict::Blank) {
    for (int64_t step = version; rc == SQLITE_OK && step < kSchemaVersion; ++step)
      rc = sqlite3_exec(db, kSteps[step], nullptr, nullptr, nullptr);
    // NOTE: pragmas take no parameters; both numbers are constants of this file.
    const std::string mark = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, mark.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    v = rc == SQLITE_OK ? Verdict::Ours : IsDamage(rc) ? Verdict::Foreign : Verdict::Failed;
  }
  if (v == Verdict::Failed && why->empty()) *why = sqlite3_errmsg(db);
  if (v != Verdict::Ours) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return v;
}

// ---- opening ------------------------------------------------------------------------------------
// Opens file and examines it; *id is the file examined.
// NOTE: the connection does not fold the log back when it closes until the file is known to be
// ours: a bad file is kept as it was, its -wal and all.
Verdict Connect(const fs::path& file, int flags, Connection* c, FileId* id, std::string* why) {
  if (sqlite3_open_v2(file.c_str(), &c->db, flags, nullptr) != SQLITE_OK) {
    *why = c->db ? sqlite3_errmsg(c->db) : "out of memory";
    return Verdict::Failed;
  }
  sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(c->db, RecordStore::kCloseWaitMs);
  *id = IdOf(file);
  return Examine(c->db, why);
}

// WAL, so readers never wait and games running at once take turns writing; NORMAL sync, because in
// WAL mode it never loses a committed win to a program crash, only (rarely) the last ones to a power
// cut, and a commit does not wait for the disk.
// NOTE: the log is folded back into the file here, at start-up, and by the last connection to
// close, never by a commit: that fold waits for the disk (tens of ms), and a commit runs in a frame.
void Tune(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  std::string mode;
  QueryText(db, "PRAGMA journal_mode = WAL", &mode);
  sqlite3_exec(db, "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void Off(std::ostream& messages, const std::string& why) {
  messages << "orbivane: records are off: " << why << "\n";
}

// What one pass of opening came to: the file is open and ours, or to be looked at again (it was
// set aside or replaced meanwhile), or records are off (said on messages).
enum class Pass { Opened, Again, Off };

void SaySetAside(std::ostream& messages, const fs::path& file, const std::string& to) {
  messages << "orbivane: " << file.string() << " was damaged or not a records database; kept it as "
           << to << " and started a new one\n";
}

// Sets aside the bad file examined as id, holding the folder lock.
Pass SetAsideBad(const fs::path& file, const FileId& id, std::ostream& messages) {
  if (!(IdOf(file) == id)) return Pass::Again;  // another game replaced it meanwhile
  const AsideResult r = SetAside(file);
  if (r.outcome == AsideResult::Outcome::Gone) return Pass::Again;  // another game moved it first
  if (r.outcome == AsideResult::Outcome::Failed) {
    Off(messages, file.string() + " is not a records database and cannot be moved aside: " + r.why);
    return Pass::Off;
  }
  SaySetAside(messages, file, r.to);
  return Pass::Again;
}

// Opens and examines the file holding the folder lock, so that no game opens it while another
// moves it; a bad one is set aside there and then. Opened with the verdict in *v otherwise.
Pass Look(const fs::path& file, Connection* c, FileId* id, Verdict* v, std::ostream& messages) {
  FolderLock lock(file.parent_path(), FolderLock::Mode::Exclusive);
  std::string to;  // a set-aside that a killed game left half done, finished here
  std::string why = FinishSetAside(file, &to);
  if (!to.empty()) SaySetAside(messages, file, to);
  if (why.empty()) why = NotRegular(file);
  if (!why.empty()) {
    Off(messages, why);
    return Pass::Off;
  }
  *v = Connect(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, c, id, &why);
  if (*v == Verdict::Failed) {
    Off(messages, file.string() + ": " + why);
    return Pass::Off;
  }
  if (*v != Verdict::Foreign) return Pass::Opened;
  sqlite3_close(c->release());
  return SetAsideBad(file, *id, messages);
}

// One pass: the file looked at, then started or migrated when it is blank or older.
Pass OpenPass(const fs::path& file, Connection* c, std::ostream& messages) {
  FileId id;
  Verdict v = Verdict::Failed;
  if (const Pass p = Look(file, c, &id, &v, messages); p != Pass::Opened) return p;
  std::string why;
  if (v == Verdict::Ours || v == Verdict::Blank) {
    if (sqlite3_db_readonly(c->db, "main") == 1) {
      Off(messages, file.string() + " is read-only");
      return Pass::Off;
    }
    Tune(c->db);
    v = Migrate(c->db, &why);
  }
  if (v == Verdict::Ours) return Pass::Opened;
  if (v == Verdict::Later) Off(messages, file.string() + " was written by a later version of orbivane");
  if (v == Verdict::Failed) Off(messages, file.string() + ": " + why);
  if (v != Verdict::Foreign) return Pass::Off;
  // Damage found inside the migration's transaction.
  sqlite3_close(c->release());
  FolderLock lock(file.parent_path(), FolderLock::Mode::Exclusive);
  return SetAsideBad(file, id, messages);
}

}  // namespace

// ---- where ---------------------------------------------------------------------------------------
fs::path RecordsPath() {
  const fs::path base = XdgBaseDir("XDG_DATA_HOME", ".local/share");
  return base.empty() ? base : base / "orbivane" / "records.sqlite";
}

int64_t NowUtcMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// ---- the store ------------------------------------------------------------------------------------
RecordStore::RecordStore(sqlite3* db, fs::path file, std::ostream* messages)
    : db_(db), file_(std::move(file)), messages_(messages) {}

std::unique_ptr<RecordStore> RecordStore::Open(const fs::path& file, std::ostream& messages) {
  if (file.empty()) {
    Off(messages, "no folder for them (neither XDG_DATA_HOME nor HOME is set)");
    return nullptr;
  }
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    Off(messages, "cannot create " + file.parent_path().string() + ": " + ec.message());
    return nullptr;
  }
  // A bad file is set aside and the next pass starts a new one; a file replaced or moved by another
  // game meanwhile is examined again instead.
  for (int pass = 0; pass < 3; ++pass) {
    Connection c;
    const Pass p = OpenPass(file, &c, messages);
    if (p == Pass::Off) return nullptr;
    if (p == Pass::Again) continue;
    std::unique_ptr<RecordStore> store(new RecordStore(c.release(), file, &messages));
    if (!store->Prepare()) {
      Off(messages, file.string() + ": " + store->lasterror_);
      return nullptr;
    }
    return store;
  }
  Off(messages, file.string() + " keeps changing under the game");
  return nullptr;
}

std::unique_ptr<RecordStore> RecordStore::OpenToRead(const fs::path& file, std::string* why) {
  why->clear();
  std::error_code ec;
  if (!fs::exists(file, ec)) return nullptr;
  FolderLock lock(file.parent_path(), FolderLock::Mode::Shared);
  if (*why = NotRegular(file); !why->empty()) return nullptr;
  Connection c;
  FileId id;
  const Verdict v = Connect(file, SQLITE_OPEN_READONLY, &c, &id, why);
  if (v == Verdict::Ours) {
    std::unique_ptr<RecordStore> store(new RecordStore(c.release(), file, nullptr));
    if (store->Prepare()) return store;
    *why = file.string() + ": " + store->lasterror_;
  } else if (v == Verdict::Later) {
    *why = file.string() + " was written by a later version of orbivane";
  } else if (v == Verdict::Foreign) {
    *why = file.string() + " is damaged or not a records database";
  } else if (v == Verdict::Failed) {
    *why = file.string() + ": " + *why;
  }
  return nullptr;
}

RecordStore::~RecordStore() {
  if (!off_ && !pending_.empty() && !WritePending(kCloseWaitMs) && !off_ && messages_) {
    *messages_ << "orbivane: " << pending_.size() << (pending_.size() == 1 ? " win" : " wins")
               << " could not be recorded: " << lasterror_ << "\n";
  }
  for (sqlite3_stmt* s : {insert_, best_, bests_, wins_, bestreplay_}) sqlite3_finalize(s);
  sqlite3_close(db_);
}

bool RecordStore::Prepare() {
  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } const statements[] = {
      {&insert_, records_sql::kInsert},
      {&best_, records_sql::kBest},
      {&bests_, records_sql::kBests},
      {&wins_, records_sql::kWins},
      {&bestreplay_, records_sql::kBestReplay},
  };
  for (const auto& s : statements) {
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
      lasterror_ = sqlite3_errmsg(db_);
      return false;
    }
  }
  sqlite3_busy_timeout(db_, kFrameWaitMs);
  return true;
}

// ---- writing --------------------------------------------------------------------------------------
bool RecordStore::Record(const Win& win, std::string replay) {
  if (off_ || !insert_) return false;
  pending_.push_back({win, std::move(replay)});
  return WritePending(kFrameWaitMs);
}

bool RecordStore::Flush(int wait_ms) { return pending_.empty() || WritePending(wait_ms); }

bool RecordStore::WritePending(int wait_ms) {
  if (off_ || !insert_) return false;
  sqlite3_busy_timeout(db_, wait_ms);
  bool written = true;
  while (written && !pending_.empty()) {
    const Win& w = pending_.front().win;
    const std::string& replay = pending_.front().replay;
    sqlite3_bind_text(insert_, 1, w.seed.data(), static_cast<int>(w.seed.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 2, w.seedvalue);
    sqlite3_bind_int64(insert_, 3, w.ms);
    sqlite3_bind_int64(insert_, 4, w.when);
    sqlite3_bind_text(insert_, 5, w.version.data(), static_cast<int>(w.version.size()), SQLITE_STATIC);
    if (!replay.empty()) sqlite3_bind_blob(insert_, 6, replay.data(), static_cast<int>(replay.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(insert_);
    written = rc == SQLITE_DONE;
    if (!written) lasterror_ = sqlite3_errmsg(db_);
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    if (written) {
      pending_.pop_front();
    } else if (!IsBusy(rc)) {
      TurnOff(lasterror_);
    }
  }
  sqlite3_busy_timeout(db_, kFrameWaitMs);
  return written;
}

void RecordStore::TurnOff(const std::string& why) {
  off_ = true;
  pending_.clear();
  if (messages_) Off(*messages_, "cannot write " + file_.string() + ": " + why);
}

// ---- reading --------------------------------------------------------------------------------------
bool RecordStore::Failed(int rc) {
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return false;
  lasterror_ = sqlite3_errmsg(db_);
  return true;
}

std::optional<SeedBest> RecordStore::Best(const std::string& seed) {
  if (off_ || !best_) return std::nullopt;
  if (!pending_.empty()) WritePending(kFrameWaitMs);
  sqlite3_bind_text(best_, 1, seed.data(), static_cast<int>(seed.size()), SQLITE_STATIC);
  std::optional<SeedBest> best;
  const int rc = sqlite3_step(best_);
  if (!Failed(rc) && rc == SQLITE_ROW && sqlite3_column_int64(best_, 1) > 0) {
    best = SeedBest{seed, ColumnInt32(best_, 0, 0), sqlite3_column_int64(best_, 1),
                    sqlite3_column_int64(best_, 2)};
  }
  sqlite3_reset(best_);
  sqlite3_clear_bindings(best_);
  return best;
}

std::optional<std::vector<SeedBest>> RecordStore::Bests() {
  if (off_ || !bests_) return std::nullopt;
  std::vector<SeedBest> out;
  int rc;
  while ((rc = sqlite3_step(bests_)) == SQLITE_ROW) {
    out.push_back({ColumnText(bests_, 0), ColumnInt32(bests_, 1, 0), sqlite3_column_int64(bests_, 2),
                   sqlite3_column_int64(bests_, 3)});
  }
  const bool failed = Failed(rc);
  sqlite3_reset(bests_);
  if (failed) return std::nullopt;
  return out;
}

std::optional<std::vector<Win>> RecordStore::Wins(const std::string& seed) {
  if (off_ || !wins_) return std::nullopt;
  sqlite3_bind_text(wins_, 1, seed.data(), static_cast<int>(seed.size()), SQLITE_STATIC);
  std::vector<Win> out;
  int rc;
  while ((rc = sqlite3_step(wins_)) == SQLITE_ROW) {
    out.push_back({ColumnText(wins_, 0), ColumnInt32(wins_, 1, std::numeric_limits<int32_t>::min()),
                   ColumnInt32(wins_, 2, 0), sqlite3_column_int64(wins_, 3), ColumnText(wins_, 4)});
  }
  const bool failed = Failed(rc);
  sqlite3_reset(wins_);
  sqlite3_clear_bindings(wins_);
  if (failed) return std::nullopt;
  return out;
}

std::optional<std::string> RecordStore::BestReplay(const std::string& seed) {
  if (off_ || !bestreplay_) return std::nullopt;
  if (!pending_.empty()) WritePending(kFrameWaitMs);
  sqlite3_bind_text(bestreplay_, 1, seed.data(), static_cast<int>(seed.size()), SQLITE_STATIC);
  std::optional<std::string> replay;
  const int rc = sqlite3_step(bestreplay_);
  if (!Failed(rc) && rc == SQLITE_ROW) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(bestreplay_, 0));
    const int n = sqlite3_column_bytes(bestreplay_, 0);
    if (bytes && n > 0) replay = std::string(bytes, static_cast<std::size_t>(n));
  }
  sqlite3_reset(bestreplay_);
  sqlite3_clear_bindings(bestreplay_);
  return replay;
}

}  // namespace orbivane
