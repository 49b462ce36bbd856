/*
 * Runs the store's SQL in a SQLite file, and holds the helpers both databases share: reading a
 * number from a column, and telling and masking database URLs. OpenSqlite opens the file and sets
 * it up; after that Query takes a statement from the cache, binds the values by name, steps to the
 * end and copies each row out as text. A connection carries its own statements and is opened
 * without SQLite's mutex, so only one thread at a time may use it.
 */
#include <sqlite3.h>

#include <charconv>
#include <map>

#include "board/connection.h"

namespace orbivane::board {

// The whole text has to be a number: "42" gives 42, while "4.5" stops at the point and throws, as
// do an empty text and a value beyond 64 bits.
int64_t ColumnInt(const SqlRow& row, std::size_t column) {
  if (column >= row.size() || !row[column]) throw StoreError("the database gave no value");
  const std::string& s = *row[column];
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) throw StoreError("the database gave no number");
  return v;
}

namespace {

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection() override {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
  }

  void Execute(const char* sql) override {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string why = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StoreError("SQLite: " + why);
    }
  }

  std::vector<SqlRow> Query(const char* sql, std::initializer_list<SqlParam> params) override {
    sqlite3_stmt* stmt = Prepared(sql);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int n = 1;
    for (const SqlParam& p : params) Bind(stmt, n++, p);
    std::vector<SqlRow> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) rows.push_back(Row(stmt));
    // Resetting ends the read and its lock; after a failed step the error message is still there
    // for Fail.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) Fail(rc);
    return rows;
  }

  // A plain BEGIN would take the write lock only at the first write, where a transaction that has
  // already read can be refused without waiting.
  void BeginWrite() override { Execute("BEGIN IMMEDIATE"); }
  void BeginMigration() override { Execute("BEGIN IMMEDIATE"); }
  bool usable() const override { return true; }

 private:
  [[noreturn]] void Fail(int) { throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_)); }

  sqlite3_stmt* Prepared(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
    statements_.emplace(sql, stmt);
    return stmt;
  }

  // NOTE: "$1" is a named parameter to SQLite, numbered in order of first use; binding by name
  // keeps $n the n-th value whatever the order the statement uses them in.
  void Bind(sqlite3_stmt* stmt, int n, const SqlParam& p) {
    // In a statement that uses $2 before $1, SQLite gives $2 the index 1, so the second value is
    // bound at 1. A value whose $n the statement does not use is an error.
    const std::string name = "$" + std::to_string(n);
    const int at = sqlite3_bind_parameter_index(stmt, name.c_str());
    if (at == 0) throw StoreError("SQLite: a statement without " + name);
    int rc;
    if (const auto* i = std::get_if<int64_t>(&p)) {
      rc = sqlite3_bind_int64(stmt, at, *i);
    } else if (const auto* s = std::get_if<std::string_view>(&p)) {
      rc = sqlite3_bind_text64(stmt, at, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      const auto& b = std::get<Blob>(p).bytes;
      rc = sqlite3_bind_blob64(stmt, at, b.data(), b.size(), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) Fail(rc);
  }

  static SqlRow Row(sqlite3_stmt* stmt) {
    SqlRow row;
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
        row.emplace_back();
        continue;
      }
      // The order matters: sqlite3_column_text may convert the value, and only afterwards does
      // sqlite3_column_bytes give the length of the text, 2 for the integer 42.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      row.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
    }
    return row;
  }

  sqlite3* db_;
  std::map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const std::string& path, int busy_ms) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throw StoreError("SQLite: cannot open " + path + ": " + why);
  }
  auto connection = std::make_unique<SqliteConnection>(db);
  sqlite3_busy_timeout(db, busy_ms);
  sqlite3_extended_result_codes(db, 1);
  // NOTE: full sync in WAL mode: a win is on the disk before its answer goes out.
  connection->Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON");
  return connection;
}

bool IsPostgresUrl(std::string_view db) {
  return db.starts_with("postgresql://") || db.starts_with("postgres://");
}

std::string RedactedUrl(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const std::size_t start = scheme + 3;
  // The authority ends at the first '/', '?' or '#'; its user information at its last '@'.
  const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
  const std::size_t at = url.substr(start, end - start).rfind('@');
  std::string out(url.substr(0, start));
  std::size_t rest = start;
  if (at != std::string_view::npos) {
    const std::string_view user = url.substr(start, at);
    out += user.substr(0, user.find(':'));
    if (user.find(':') != std::string_view::npos) out += ":***";
    rest = start + at;
  }
  // NOTE: the parameters may carry a password (password=..., in any percent-encoding): none is shown.
  const std::size_t query = url.find_first_of("?#", rest);
  out += url.substr(rest, query == std::string_view::npos ? std::string_view::npos : query - rest);
  if (query != std::string_view::npos) out += "?...";
  return out;
}

}  // namespace orbivane::board
