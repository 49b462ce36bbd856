// store_sql: the board's schema steps and statements, one text for SQLite and PostgreSQL alike.
// Parameters are written $1, $2, ... (PostgreSQL's form; SQLite takes them as named parameters and
// the SQLite connection binds them by name). Types are those both read the same way: TEXT,
// INTEGER (32 bits), BIGINT (64), BYTEA (SQLite keeps a blob in it as it is).
#pragma once

#include <cstdint>
#include <iterator>

namespace orbivane::board::sql {

// The version table, made before any step; one row once the first step ran.
constexpr const char* kVersionTable = "CREATE TABLE IF NOT EXISTS board_version (version INTEGER NOT NULL)";
constexpr const char* kReadVersion = "SELECT version FROM board_version";
constexpr const char* kFirstVersion = "INSERT INTO board_version (version) VALUES ($1)";
constexpr const char* kSetVersion = "UPDATE board_version SET version = $1";

// kSteps[v] brings a database from schema version v to v + 1; a new release appends a step.
constexpr const char* kSteps[] = {
    // Every verified win, named by its replay's digest, so that one replay is kept once.
    "CREATE TABLE board_wins ("
    " digest TEXT PRIMARY KEY,"     // SHA-256 of the replay, hex
    " seed TEXT NOT NULL,"          // seed text as played
    " seedvalue INTEGER NOT NULL,"
    " name TEXT NOT NULL,"          // the player's name as submitted
    " ms INTEGER NOT NULL,"         // the verified time
    " frames BIGINT NOT NULL,"      // frames re-simulated
    " version TEXT NOT NULL,"       // the program version that played it
    " submitted BIGINT NOT NULL,"   // UTC milliseconds since 1970
    " replay BYTEA NOT NULL);"
    // Each player's best win per seed: the board itself.
    "CREATE TABLE board_best ("
    " seed TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " ms INTEGER NOT NULL,"
    " submitted BIGINT NOT NULL,"
    " digest TEXT NOT NULL,"
    " PRIMARY KEY (seed, name));"
    "CREATE INDEX board_best_rank ON board_best (seed, ms, submitted, digest);"
    // Submissions per address and minute, shared by every instance on the database.
    "CREATE TABLE board_hits ("
    " address TEXT NOT NULL,"
    " slot BIGINT NOT NULL,"        // minutes since 1970
    " hits INTEGER NOT NULL,"
    " PRIMARY KEY (address, slot));"
    "CREATE INDEX board_hits_slot ON board_hits (slot);",
    // Players per seed and second of their best time, so that a rank and a seed's count of players
    // add up a few hundred counts instead of counting every player ahead.
    "CREATE TABLE board_buckets ("
    " seed TEXT NOT NULL,"
    " bucket INTEGER NOT NULL,"     // best time / 1000
    " players BIGINT NOT NULL,"
    " PRIMARY KEY (seed, bucket));"
    "INSERT INTO board_buckets (seed, bucket, players)"
    " SELECT seed, ms / 1000, count(*) FROM board_best GROUP BY seed, ms / 1000;"
    // The best time a faster win replaced, for the counts above.
    "ALTER TABLE board_best ADD COLUMN replaced INTEGER;",
};
constexpr int64_t kSchemaVersion = static_cast<int64_t>(std::size(kSteps));

// ---- keeping a win (one transaction) --------------------------------------------------------------
// $1 digest, $2 seed, $3 seed value, $4 name, $5 ms, $6 frames, $7 version, $8 submitted, $9 replay.
// A row back when the win is new; none when that replay is kept already.
constexpr const char* kInsertWin =
    "INSERT INTO board_wins (digest, seed, seedvalue, name, ms, frames, version, submitted, replay)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (digest) DO NOTHING RETURNING digest";
// $1 digest: who a replay is kept for, and its seed.
constexpr const char* kWinOwner = "SELECT name, seed FROM board_wins WHERE digest = $1";
// $1 seed, $2 name, $3 ms, $4 submitted, $5 digest: a player's first best on a seed; a row back
// when there was none.
constexpr const char* kFirstBest =
    "INSERT INTO board_best (seed, name, ms, submitted, digest) VALUES ($1, $2, $3, $4, $5)"
    " ON CONFLICT (seed, name) DO NOTHING RETURNING ms";
// The same, for a player who has a best: kept when faster, with the time it replaced back.
constexpr const char* kBetterBest =
    "UPDATE board_best SET replaced = ms, ms = $3, submitted = $4, digest = $5"
    " WHERE seed = $1 AND name = $2 AND ms > $3 RETURNING replaced";
// $1 seed, $2 bucket, $3 players to add (1, or -1).
constexpr const char* kCountInBucket =
    "INSERT INTO board_buckets (seed, bucket, players) VALUES ($1, $2, $3)"
    " ON CONFLICT (seed, bucket) DO UPDATE SET players = board_buckets.players + excluded.players";

// ---- reading the board ---------------------------------------------------------------------------
// $1 seed, $2 how many: the fastest players, one row each (name, ms, submitted), in rank order:
// by time, then who got there first.
constexpr const char* kTop =
    "SELECT name, ms, submitted FROM board_best WHERE seed = $1"
    " ORDER BY ms, submitted, digest LIMIT $2";
// $1 seed, $2 name: the player's best (ms, submitted), rank and the number of players. The players
// ahead are those of the seconds before (from the buckets) and those ahead within the same second.
constexpr const char* kRank =
    "SELECT b.ms, b.submitted,"
    " (SELECT coalesce(sum(k.players), 0) FROM board_buckets k WHERE k.seed = b.seed AND k.bucket < b.ms / 1000)"
    " + (SELECT count(*) FROM board_best o WHERE o.seed = b.seed AND o.ms >= b.ms / 1000 * 1000"
    " AND (o.ms, o.submitted, o.digest) < (b.ms, b.submitted, b.digest)) + 1,"
    " (SELECT coalesce(sum(k.players), 0) FROM board_buckets k WHERE k.seed = b.seed)"
    " FROM board_best b WHERE b.seed = $1 AND b.name = $2";
// $1 seed: how many players it has.
constexpr const char* kPlayers = "SELECT coalesce(sum(players), 0) FROM board_buckets WHERE seed = $1";
// Every win kept.
constexpr const char* kCountWins = "SELECT count(*) FROM board_wins";
constexpr const char* kHealth = "SELECT 1";

// ---- rate limits ---------------------------------------------------------------------------------
// $1 address, $2 slot: one more submission; the submissions of that minute so far.
constexpr const char* kHit =
    "INSERT INTO board_hits (address, slot, hits) VALUES ($1, $2, 1)"
    " ON CONFLICT (address, slot) DO UPDATE SET hits = board_hits.hits + 1 RETURNING hits";
// $1 slot: forgets the minutes before it.
constexpr const char* kForgetHits = "DELETE FROM board_hits WHERE slot < $1";

}  // namespace orbivane::board::sql
