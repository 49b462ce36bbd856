/*
 * Runs the store's SQL on PostgreSQL through libpq, one PGconn for each Connection. OpenPostgres
 * connects, hands the handle to a PostgresConnection and sets the session's limits through it
 * before a caller gets it. Query prepares a statement on its first use, then sends the parameters
 * and copies the rows out as text; the results of preparing and running both go through Check,
 * which turns a failure into StoreError.
 */
#include <libpq-fe.h>

#include <map>
#include <memory>

#include "board/connection.h"

namespace orbivane::board {

namespace {

// A result freed when it goes out of scope.
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Every statement of every instance takes at most this lock's turn at a schema change.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(1330795126)";

class PostgresConnection final : public Connection {
 public:
  explicit PostgresConnection(PGconn* conn) : conn_(conn) {}
  ~PostgresConnection() override { PQfinish(conn_); }

  void Execute(const char* sql) override { Check(Result(PQexec(conn_, sql), PQclear)); }

  std::vector<SqlRow> Query(const char* sql, std::initializer_list<SqlParam> params) override {
    const std::string& name = Prepared(sql);
    std::vector<std::string> texts;
    // values keeps pointers into these strings, so the vector must not grow: moving a short string
    // moves its characters and would leave a dangling pointer.
    texts.reserve(params.size());
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const SqlParam& p : params) {
      if (const auto* i = std::get_if<int64_t>(&p)) {
        texts.push_back(std::to_string(*i));
        values.push_back(texts.back().c_str());
        lengths.push_back(0);
        formats.push_back(0);
      } else {
        // Text and blobs are sent as they are (binary format): no quoting, no terminator needed.
        const std::string_view bytes = std::holds_alternative<Blob>(p) ? std::get<Blob>(p).bytes
                                                                      : std::get<std::string_view>(p);
        values.push_back(bytes.data());
        lengths.push_back(static_cast<int>(bytes.size()));
        formats.push_back(1);
      }
    }
    Result result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                 lengths.data(), formats.data(), 0),
                  PQclear);
    Check(result);
    std::vector<SqlRow> rows;
    for (int r = 0; r < PQntuples(result.get()); ++r) {
      SqlRow row;
      for (int c = 0; c < PQnfields(result.get()); ++c) {
        if (PQgetisnull(result.get(), r, c)) row.emplace_back();
        else row.emplace_back(std::string(PQgetvalue(result.get(), r, c),
                                          static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void BeginWrite() override { Execute("BEGIN"); }
  void BeginMigration() override {
    // The advisory lock belongs to the transaction: without BEGIN first it would be released as
    // soon as its own statement ended. COMMIT or ROLLBACK lets the next instance in.
    Execute("BEGIN");
    Execute(kMigrationLock);
  }
  bool usable() const override { return PQstatus(conn_) == CONNECTION_OK; }

 private:
  void Check(const Result& result) {
    // PQresultStatus reports a null result as a fatal error, and the result's message is then
    // empty: the connection holds the reason instead.
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    std::string why = PQresultErrorMessage(result.get());
    if (why.empty()) why = PQerrorMessage(conn_);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    throw StoreError("PostgreSQL: " + why);
  }

  // Keyed by the pointer and not by the characters, hence the constant texts: the first becomes
  // s0, the next s1. A name is stored only after PQprepare worked, so a failed statement is
  // prepared anew next time.
  const std::string& Prepared(const char* sql) {
    auto it = names_.find(sql);
    if (it != names_.end()) return it->second;
    std::string name = "s" + std::to_string(names_.size());
    Check(Result(PQprepare(conn_, name.c_str(), sql, 0, nullptr), PQclear));
    return names_.emplace(sql, std::move(name)).first->second;
  }

  PGconn* conn_;
  std::map<const char*, std::string> names_;
};

}  // namespace

std::unique_ptr<Connection> OpenPostgres(const std::string& url, int timeout_ms) {
  PGconn* conn = PQconnectdb(url.c_str());
  if (!conn) throw StoreError("PostgreSQL: out of memory");
  if (PQstatus(conn) != CONNECTION_OK) {
    // The message belongs to conn, so it is copied before PQfinish frees it; a failed connection
    // has to be finished too.
    std::string why = PQerrorMessage(conn);
    PQfinish(conn);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    throw StoreError("PostgreSQL: cannot connect to " + RedactedUrl(url) + ": " + why);
  }
  auto connection = std::make_unique<PostgresConnection>(conn);
  const std::string limits = "SET statement_timeout = " + std::to_string(timeout_ms) +
                             "; SET lock_timeout = " + std::to_string(timeout_ms) +
                             "; SET client_min_messages = warning";
  connection->Execute(limits.c_str());
  return connection;
}

}  // namespace orbivane::board
