// connection: one connection to the board's database, as the store uses it. The store holds the
// queries (store_sql.h); a connection only runs them, on SQLite (connection_sqlite.cpp) or on
// PostgreSQL (connection_postgres.cpp). Not thread-safe: each thread uses its own, from the store's
// pool.
// Errors: every failure throws StoreError with the database's words (never the password).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orbivane::board {

// A database error; what() is safe to log.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes bound as a blob.
struct Blob {
  std::string_view bytes;
};
using SqlParam = std::variant<int64_t, std::string_view, Blob>;
// One row, each column as text (none for NULL); integers in decimal.
using SqlRow = std::vector<std::optional<std::string>>;

// The decimal integer of a column; throws StoreError when it is none or not a number.
int64_t ColumnInt(const SqlRow& row, std::size_t column);

class Connection {
 public:
  virtual ~Connection() = default;
  // Runs one or more statements without parameters (schema steps).
  virtual void Execute(const char* sql) = 0;
  // Runs one statement (prepared once per connection: sql must be a constant text) with $1, $2,
  // ... bound in order; the rows it gives.
  virtual std::vector<SqlRow> Query(const char* sql, std::initializer_list<SqlParam> params = {}) = 0;
  // Starts a transaction that writes: it holds the database's write lock on SQLite from the start.
  virtual void BeginWrite() = 0;
  // Starts the schema change: every other instance starting at once waits for it to end.
  virtual void BeginMigration() = 0;
  void Commit() { Execute("COMMIT"); }
  void Rollback() { Execute("ROLLBACK"); }
  // False once the connection is broken for good (it is then dropped from the pool).
  virtual bool usable() const = 0;
};

// SQLite file path, made when missing; WAL mode, full sync, busy_ms of waiting for a lock.
std::unique_ptr<Connection> OpenSqlite(const std::string& path, int busy_ms);
// libpq connection string (a postgresql:// URL); every statement limited to timeout_ms.
std::unique_ptr<Connection> OpenPostgres(const std::string& url, int timeout_ms);

// url with its password (if any) replaced by "***", for messages.
std::string RedactedUrl(std::string_view url);
// Whether db names a PostgreSQL database rather than a SQLite file.
bool IsPostgresUrl(std::string_view db);

}  // namespace orbivane::board
