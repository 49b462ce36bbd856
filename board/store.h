// store: the board's wins and ranks in one database, SQLite or PostgreSQL, through the same schema
// steps and statements (store_sql.h). The store keeps nothing of its own between calls: every
// instance of the service on one database sees the same board. Thread-safe: each call takes a
// connection of its own from a pool (made as needed, at most `connections` at once; the others wait).
//
//   auto store = Store::Open("board.sqlite", {});               // or "postgresql://board@db/board"
//   auto kept = store->Keep(win);                               // one transaction
//   for (const Entry& e : store->Top("atlas2", 10)) ...e.rank, e.name, e.ms...
//
// Errors: every database failure throws StoreError (connection.h). A call whose connection broke
// (the server restarted, or ended it) drops every idle connection and runs once more on a new
// one: every call is safe to repeat (a win twice is kept once).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connection.h"

namespace orbivane::board {

// A verified win to keep.
struct Submission {
  std::string digest;     // the replay's SHA-256, hex
  std::string seed;       // seed text as played
  int32_t seedvalue = 0;
  std::string name;       // the player, as checked (names.h)
  int32_t ms = 0;         // the verified time
  int64_t frames = 0;     // frames re-simulated
  std::string version;    // the program version that played it
  int64_t submitted = 0;  // UTC milliseconds since 1970
  std::string_view replay;
};

// One line of a board: a player's best on a seed.
struct Entry {
  int64_t rank = 0;  // 1 for the fastest; ties go to who got there first
  std::string name;
  int32_t ms = 0;
  int64_t submitted = 0;
  bool operator==(const Entry&) const = default;
};

// What became of a submission.
struct Kept {
  enum Outcome { kNew, kAgain, kTaken };
  Outcome outcome = kNew;  // kAgain: this replay was kept before for the same name; kTaken: for
                           // another name (owner)
  std::string owner;       // the name the replay is kept for
  Entry standing;          // the owner's best on the seed and its rank, after this submission
  int64_t players = 0;     // players on the seed
};

struct StoreSettings {
  int connections = 8;     // at most this many at once
  int timeout_ms = 2000;   // longest wait for a lock (SQLite) or a statement (PostgreSQL)
};

class Store {
 public:
  // Opens db (a SQLite file, made when missing, or a postgresql:// URL) and brings its schema to
  // this release's version. Throws StoreError, also for a database from a later release.
  static std::unique_ptr<Store> Open(const std::string& db, const StoreSettings& settings);
  ~Store();

  // Keeps a verified win and the player's best, in one transaction.
  Kept Keep(const Submission& win);
  // The first limit players of a seed, fastest first.
  std::vector<Entry> Top(const std::string& seed, int64_t limit);
  // A player's standing on a seed; none when the player has no win on it.
  std::optional<Entry> Rank(const std::string& seed, const std::string& name);
  // How many players a seed has.
  int64_t Players(const std::string& seed);
  // Counts one submission of address in minute slot (minutes since 1970) and forgets earlier
  // minutes; the submissions of that minute so far, this one included.
  int64_t CountSubmission(const std::string& address, int64_t slot);
  // Every win kept.
  int64_t Wins();
  // Whether the database answers.
  void Ping();
  // The database as messages may name it: the file, or the URL without its password.
  const std::string& name() const { return name_; }

 private:
  class Lease;
  Store(std::string db, const StoreSettings& settings);
  std::unique_ptr<Connection> Connect();
  void Migrate(Connection& c);
  std::unique_ptr<Connection> Acquire();
  void Release(std::unique_ptr<Connection> c);
  Kept Settle(Connection& c, const Submission& win);
  void DropIdle();
  template <typename Fn>
  auto Retrying(Fn fn);

  std::string db_, name_;
  StoreSettings settings_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;
};

}  // namespace orbivane::board
