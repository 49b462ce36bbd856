/*
 * Keeps the wins and answers questions about them, through a bounded pool of connections that its
 * callers share under one mutex. Reads and writes hand their work to Retrying, which leases a
 * connection, runs the queries and gives the connection back, or repeats the work once when the
 * connection broke. Work that writes opens its own transaction, rolls it back on failure and
 * throws again. Open brings the schema up to date before the caller gets the store.
 */
#include "board/store.h"

#include "board/store_sql.h"

namespace orbivane::board {

// ---- the pool --------------------------------------------------------------------------------------
// A connection for one call, back to the pool at its end (dropped when broken).
class Store::Lease {
 public:
  explicit Lease(Store& store) : store_(store), c_(store.Acquire()) {}
  ~Lease() { store_.Release(std::move(c_)); }
  Connection* operator->() { return c_.get(); }
  Connection& operator*() { return *c_; }

 private:
  Store& store_;
  std::unique_ptr<Connection> c_;
};

Store::Store(std::string db, const StoreSettings& settings)
    : db_(std::move(db)), name_(RedactedUrl(db_)), settings_(settings) {}

Store::~Store() = default;

std::unique_ptr<Connection> Store::Connect() {
  return IsPostgresUrl(db_) ? OpenPostgres(db_, settings_.timeout_ms) : OpenSqlite(db_, settings_.timeout_ms);
}

std::unique_ptr<Connection> Store::Acquire() {
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < settings_.connections; });
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
    // open_ counts idle, leased and still opening connections. The slot is taken under the lock
    // but the connecting is done outside it, so a slow connection does not hold up the pool and
    // the limit still holds.
    ++open_;
  }
  try {
    return Connect();
  } catch (...) {
    std::lock_guard lock(mutex_);
    --open_;
    freed_.notify_one();
    throw;
  }
}

void Store::Release(std::unique_ptr<Connection> c) {
  std::lock_guard lock(mutex_);
  if (c && c->usable()) idle_.push_back(std::move(c));
  else --open_;
  freed_.notify_one();
}

void Store::DropIdle() {
  std::lock_guard lock(mutex_);
  // Leased connections stay counted until their own Release: with 5 open and 3 idle, open_ becomes
  // 2.
  open_ -= static_cast<int>(idle_.size());
  idle_.clear();
  freed_.notify_all();
}

// fn on a connection of the pool; once more on a new connection when that one broke.
template <typename Fn>
auto Store::Retrying(Fn fn) {
  // fn may run twice, so it must start its work anew and keep no state between runs. The lease
  // ends with each turn of the loop, so the broken connection is out of the pool before the next
  // one is asked for.
  for (int attempt = 0;; ++attempt) {
    Lease c(*this);
    try {
      return fn(*c);
    } catch (const StoreError&) {
      if (attempt > 0 || c->usable()) throw;
      // NOTE: one broken connection means the others are likely broken too (a restarted server).
      DropIdle();
    }
  }
}

// ---- opening ---------------------------------------------------------------------------------------
std::unique_ptr<Store> Store::Open(const std::string& db, const StoreSettings& settings) {
  std::unique_ptr<Store> store(new Store(db, settings));
  Lease c(*store);
  store->Migrate(*c);
  return store;
}

// Applies the steps this database lacks, as one transaction that other instances wait for.
void Store::Migrate(Connection& c) {
  c.BeginMigration();
  try {
    c.Execute(sql::kVersionTable);
    // Read under the migration lock, so that an instance that waited sees what the one before it
    // did.
    const auto rows = c.Query(sql::kReadVersion);
    const int64_t version = rows.empty() ? 0 : ColumnInt(rows[0], 0);
    if (version > sql::kSchemaVersion)
      throw StoreError("the board database is from a later release (schema " + std::to_string(version) + ")");
    // kSteps[v] takes the schema from v to v + 1: to get from 2 to 4, steps 2 and 3 run.
    for (int64_t v = version; v < sql::kSchemaVersion; ++v) c.Execute(sql::kSteps[v]);
    if (rows.empty()) c.Query(sql::kFirstVersion, {sql::kSchemaVersion});
    else if (version != sql::kSchemaVersion) c.Query(sql::kSetVersion, {sql::kSchemaVersion});
    c.Commit();
  } catch (...) {
    // On a broken connection ROLLBACK would throw too, and its error would hide the first one.
    if (c.usable()) c.Rollback();
    throw;
  }
}

// ---- keeping ---------------------------------------------------------------------------------------
Kept Store::Keep(const Submission& win) {
  return Retrying([&](Connection& c) {
    // Outside the try: when the transaction never began there is nothing to roll back.
    c.BeginWrite();
    Kept kept;
    try {
      kept = Settle(c, win);
      c.Commit();
    } catch (...) {
      if (c.usable()) c.Rollback();
      throw;
    }
    // The standing after the commit: a snapshot of its own, which another write may have moved on.
    auto rank = c.Query(sql::kRank, {std::string_view(win.seed), std::string_view(kept.owner)});
    // The query asked for kept.owner and not win.name, so a kTaken answer carries the standing of
    // the player who already holds the game.
    if (!rank.empty()) {
      kept.standing = {ColumnInt(rank[0], 2), kept.owner, static_cast<int32_t>(ColumnInt(rank[0], 0)),
                       ColumnInt(rank[0], 1)};
      kept.players = ColumnInt(rank[0], 3);
    }
    return kept;
  });
}

// The writes of Keep, inside its transaction.
Kept Store::Settle(Connection& c, const Submission& win) {
  Kept kept;
  const auto inserted = c.Query(sql::kInsertWin,
      {std::string_view(win.digest), std::string_view(win.seed), int64_t{win.seedvalue},
       std::string_view(win.name), int64_t{win.ms}, win.frames, std::string_view(win.version),
       win.submitted, Blob{win.replay}});
  // No row means the digest is already kept, and nothing is counted again: when a lost connection
  // makes Keep run twice after a commit, the second run answers kAgain.
  if (inserted.empty()) {
    const auto owner = c.Query(sql::kWinOwner, {std::string_view(win.digest)});
    if (owner.empty() || !owner[0][0]) throw StoreError("a kept replay has no row");
    kept.owner = *owner[0][0];
    kept.outcome = kept.owner == win.name ? Kept::kAgain : Kept::kTaken;
    return kept;
  }
  const std::initializer_list<SqlParam> best = {std::string_view(win.seed), std::string_view(win.name),
                                                int64_t{win.ms}, win.submitted, std::string_view(win.digest)};
  // The player's best, and the players per second of best time with it.
  auto bucket = [&](int64_t ms, int64_t players) {
    c.Query(sql::kCountInBucket, {std::string_view(win.seed), ms / 1000, players});
  };
  // A player counts in one bucket per seed. A first best of 83456 ms adds 1 to bucket 83;
  // improving it to 79120 takes 1 from bucket 83 and adds 1 to 79. A win that is no better gets no
  // row from either query and changes no bucket.
  if (!c.Query(sql::kFirstBest, best).empty()) {
    bucket(win.ms, 1);
  } else if (const auto replaced = c.Query(sql::kBetterBest, best); !replaced.empty()) {
    bucket(ColumnInt(replaced[0], 0), -1);
    bucket(win.ms, 1);
  }
  kept.owner = win.name;
  return kept;
}

// ---- reading ---------------------------------------------------------------------------------------
std::vector<Entry> Store::Top(const std::string& seed, int64_t limit) {
  return Retrying([&](Connection& c) {
    std::vector<Entry> top;
    for (const SqlRow& row : c.Query(sql::kTop, {std::string_view(seed), limit})) {
      if (!row[0]) throw StoreError("a board line has no name");
      // Places come from the order of the rows, so equal times still get different places.
      top.push_back({static_cast<int64_t>(top.size()) + 1, *row[0], static_cast<int32_t>(ColumnInt(row, 1)),
                     ColumnInt(row, 2)});
    }
    return top;
  });
}

std::optional<Entry> Store::Rank(const std::string& seed, const std::string& name) {
  return Retrying([&](Connection& c) -> std::optional<Entry> {
    const auto rows = c.Query(sql::kRank, {std::string_view(seed), std::string_view(name)});
    if (rows.empty()) return std::nullopt;
    return Entry{ColumnInt(rows[0], 2), name, static_cast<int32_t>(ColumnInt(rows[0], 0)), ColumnInt(rows[0], 1)};
  });
}

int64_t Store::Players(const std::string& seed) {
  return Retrying([&](Connection& c) { return ColumnInt(c.Query(sql::kPlayers, {std::string_view(seed)}).at(0), 0); });
}

int64_t Store::Wins() {
  return Retrying([&](Connection& c) { return ColumnInt(c.Query(sql::kCountWins).at(0), 0); });
}

void Store::Ping() {
  Retrying([&](Connection& c) { c.Query(sql::kHealth); });
}

// ---- rate limits -----------------------------------------------------------------------------------
int64_t Store::CountSubmission(const std::string& address, int64_t slot) {
  return Retrying([&](Connection& c) {
    c.BeginWrite();
    try {
      // Counting and forgetting commit together, so a failure between them leaves neither.
      const auto rows = c.Query(sql::kHit, {std::string_view(address), slot});
      c.Query(sql::kForgetHits, {slot});
      c.Commit();
      return ColumnInt(rows.at(0), 0);
    } catch (...) {
      if (c.usable()) c.Rollback();
      throw;
    }
  });
}

}  // namespace orbivane::board
