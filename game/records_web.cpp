// The records in the browser build: the desktop's schema and statements (records_sql.h) on
// SQLite's own WebAssembly build, through records_web.js. The database lives in the page's
// local storage (SQLite's kvvfs), which the browser keeps across reloads and restarts; a page loads
// the engine when the player first touches it, and opens the records then (web/main.cpp).
// Differences from the desktop: one database per site (the "file" named in messages is the page's
// local storage), no other game writes it at the same moment (so nothing waits), and a bad one is
// set aside by moving its keys under a name with the time.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "game/records.h"
#include "game/records_sql.h"

extern "C" {
int orbivane_records_open();
int orbivane_records_exec(const char* sql, const char* bind);
double orbivane_records_number(int row, int col);
int orbivane_records_text(int row, int col, char* out, int size);
int orbivane_records_blob(int row, int col, char* out, int size);
int orbivane_records_error(char* out, int size);
int orbivane_records_set_aside(const char* stamp, char* out, int size);
}

namespace orbivane {

namespace {

constexpr const char* kWhere = "the page's local storage";

// SQLite's result codes the store tells apart.
bool IsDamage(int code) { return (code & 0xff) == 26 || (code & 0xff) == 11; }  // NOTADB, CORRUPT

struct Error {
  int code = 0;
  std::string why;
};

Error LastError() {
  char buf[256] = "";
  Error e;
  e.code = orbivane_records_error(buf, sizeof buf);
  e.why = buf;
  return e;
}

// A JSON string: the seed is printable ASCII, but any text is written safely.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A blob for the bind list: {"hex": "..."}, or null when empty.
std::string Blob(const std::string& bytes) {
  if (bytes.empty()) return "null";
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "{\"hex\":\"";
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out + "\"}";
}

// Runs one statement; the number of rows, or -1 (LastError says why).
int Exec(const char* sql, const std::string& bind = "[]") { return orbivane_records_exec(sql, bind.c_str()); }

std::string Text(int row, int col) {
  std::string s(64, '\0');
  int n = orbivane_records_text(row, col, s.data(), static_cast<int>(s.size()));
  if (n >= static_cast<int>(s.size())) {
    s.resize(static_cast<std::size_t>(n) + 1);
    orbivane_records_text(row, col, s.data(), n + 1);
  }
  s.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  return s;
}

// A number read back, clamped into 32 bits (the storage may have been edited by hand).
int32_t Int32(int row, int col, double lo) {
  const double v = orbivane_records_number(row, col);
  if (!(v >= lo)) return static_cast<int32_t>(lo);
  if (v > 2147483647.0) return 2147483647;
  return static_cast<int32_t>(v);
}

int64_t Int64(int row, int col) {
  const double v = orbivane_records_number(row, col);
  return v > -9e18 && v < 9e18 ? static_cast<int64_t>(v) : 0;
}

enum class Verdict { Ours, Blank, Foreign, Later, Failed };

Verdict Identify(std::string* why) {
  if (Exec("PRAGMA quick_check(1)") < 0 || Exec(records_sql::kIdentify) != 1) {
    const Error e = LastError();
    if (IsDamage(e.code)) return Verdict::Foreign;
    *why = e.why;
    return Verdict::Failed;
  }
  const int64_t app = Int64(0, 0), version = Int64(0, 1), tables = Int64(0, 2);
  if (app == records_sql::kApplicationId && version >= 1)
    return version > records_sql::kSchemaVersion ? Verdict::Later : Verdict::Ours;
  if (app == 0 && version == 0 && tables == 0) return Verdict::Blank;
  return Verdict::Foreign;
}

// Brings a blank or older database to the current schema, in one transaction.
bool Migrate(int64_t from, std::string* why) {
  bool ok = Exec("BEGIN IMMEDIATE") >= 0;
  for (int64_t step = from; ok && step < records_sql::kSchemaVersion; ++step) ok = Exec(records_sql::kSteps[step]) >= 0;
  const std::string mark = "PRAGMA application_id = " + std::to_string(records_sql::kApplicationId) +
                           "; PRAGMA user_version = " + std::to_string(records_sql::kSchemaVersion);
  ok = ok && Exec(mark.c_str()) >= 0 && Exec("COMMIT") >= 0;
  if (!ok) {
    *why = LastError().why;
    Exec("ROLLBACK");
  }
  return ok;
}

std::string UtcStamp() {
  const std::time_t t = static_cast<std::time_t>(NowUtcMillis() / 1000);
  std::tm tm{};
  char buf[32] = "00000000T000000Z";
  if (gmtime_r(&t, &tm)) std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

void Off(Messages& messages, const std::string& why) { messages << "orbivane: records are off: " << why << "\n"; }

}  // namespace

Messages& Messages::operator<<(std::string_view text) {
  for (char c : text) {
    if (c != '\n') {
      line_ += c;
      continue;
    }
    std::fprintf(stderr, "%s\n", line_.c_str());
    line_.clear();
  }
  return *this;
}

Messages& ConsoleMessages() {
  static Messages console;
  return console;
}

std::filesystem::path RecordsPath() { return kWhere; }

int64_t NowUtcMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

RecordStore::RecordStore(sqlite3* db, std::filesystem::path file, Messages* messages)
    : db_(db), file_(std::move(file)), messages_(messages) {}

std::unique_ptr<RecordStore> RecordStore::Open(const std::filesystem::path& file, Messages& messages) {
  if (!orbivane_records_open()) {
    Off(messages, std::string(kWhere) + " refused: " + LastError().why);
    return nullptr;
  }
  for (int pass = 0; pass < 2; ++pass) {
    std::string why;
    const Verdict v = Identify(&why);
    int64_t from = v == Verdict::Ours ? Int64(0, 1) : 0;
    if (v == Verdict::Ours || v == Verdict::Blank) {
      if (!Migrate(from, &why)) {
        Off(messages, std::string(kWhere) + ": " + why);
        return nullptr;
      }
      return std::unique_ptr<RecordStore>(new RecordStore(nullptr, file, &messages));
    }
    if (v == Verdict::Later) {
      Off(messages, std::string(kWhere) + " was written by a later version of orbivane");
      return nullptr;
    }
    if (v == Verdict::Failed) {
      Off(messages, std::string(kWhere) + ": " + why);
      return nullptr;
    }
    char aside[128] = "";
    if (!orbivane_records_set_aside(UtcStamp().c_str(), aside, sizeof aside) || !orbivane_records_open()) {
      Off(messages, "the records in " + std::string(kWhere) + " are damaged and cannot be moved aside: " +
                        LastError().why);
      return nullptr;
    }
    messages << "orbivane: the records in " << kWhere << " were damaged or not a records database; kept them as "
             << aside << " and started new ones\n";
  }
  Off(messages, std::string(kWhere) + " keeps changing under the game");
  return nullptr;
}

std::unique_ptr<RecordStore> RecordStore::OpenToRead(const std::filesystem::path&, std::string* why) {
  if (why) *why = "the browser build lists no records";
  return nullptr;
}

RecordStore::~RecordStore() {
  if (!off_ && !pending_.empty() && !WritePending(kCloseWaitMs) && !off_ && messages_) {
    *messages_ << "orbivane: " << std::to_string(pending_.size()) << (pending_.size() == 1 ? " win" : " wins")
               << " could not be recorded: " << lasterror_ << "\n";
  }
}

bool RecordStore::Record(const Win& win, std::string replay) {
  if (off_) return false;
  pending_.push_back({win, std::move(replay)});
  return WritePending(kFrameWaitMs);
}

bool RecordStore::Flush(int wait_ms) { return pending_.empty() || WritePending(wait_ms); }

// NOTE: nothing else writes the page's storage while the game runs, so a failed write is final.
bool RecordStore::WritePending(int) {
  if (off_) return false;
  while (!pending_.empty()) {
    const Win& w = pending_.front().win;
    const std::string bind = "[" + Quote(w.seed) + "," + std::to_string(w.seedvalue) + "," + std::to_string(w.ms) +
                             "," + std::to_string(w.when) + "," + Quote(w.version) + "," + Blob(pending_.front().replay) + "]";
    if (Exec(records_sql::kInsert, bind) < 0) {
      lasterror_ = LastError().why;
      TurnOff(lasterror_);
      return false;
    }
    pending_.pop_front();
  }
  return true;
}

void RecordStore::TurnOff(const std::string& why) {
  off_ = true;
  pending_.clear();
  if (messages_) Off(*messages_, "cannot write " + file_.string() + ": " + why);
}

std::optional<SeedBest> RecordStore::Best(const std::string& seed) {
  if (off_) return std::nullopt;
  if (Exec(records_sql::kBest, "[" + Quote(seed) + "]") != 1) return std::nullopt;
  if (Int64(0, 1) <= 0) return std::nullopt;
  return SeedBest{seed, Int32(0, 0, 0), Int64(0, 1), Int64(0, 2)};
}

std::optional<std::vector<SeedBest>> RecordStore::Bests() {
  if (off_) return std::nullopt;
  const int n = Exec(records_sql::kBests);
  if (n < 0) return std::nullopt;
  std::vector<SeedBest> out;
  for (int r = 0; r < n; ++r) out.push_back({Text(r, 0), Int32(r, 1, 0), Int64(r, 2), Int64(r, 3)});
  return out;
}

std::optional<std::vector<Win>> RecordStore::Wins(const std::string& seed) {
  if (off_) return std::nullopt;
  const int n = Exec(records_sql::kWins, "[" + Quote(seed) + "]");
  if (n < 0) return std::nullopt;
  std::vector<Win> out;
  for (int r = 0; r < n; ++r)
    out.push_back({Text(r, 0), Int32(r, 1, -2147483648.0), Int32(r, 2, 0), Int64(r, 3), Text(r, 4)});
  return out;
}

std::optional<std::string> RecordStore::BestReplay(const std::string& seed) {
  if (off_) return std::nullopt;
  if (Exec(records_sql::kBestReplay, "[" + Quote(seed) + "]") != 1) return std::nullopt;
  const int n = orbivane_records_blob(0, 0, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  orbivane_records_blob(0, 0, bytes.data(), n);
  return bytes;
}

}  // namespace orbivane
