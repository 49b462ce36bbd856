// records_sql: the records database's schema and statements, the same text wherever the records
// are kept (records.cpp on the desktop's SQLite, records_web.cpp on SQLite's WebAssembly build in a
// browser), so both keep and read wins alike.
#pragma once

#include <cstdint>
#include <iterator>

namespace orbivane::records_sql {

// "Orbv": marks a SQLite file as ours.
constexpr int64_t kApplicationId = 0x4F726276;
// kSteps[v] brings a file from schema version v to v + 1; a new release appends a step.
constexpr const char* kSteps[] = {
    "CREATE TABLE wins ("
    " id INTEGER PRIMARY KEY,"
    " seed TEXT NOT NULL,"         // seed text as played, lower case
    " seedvalue INTEGER NOT NULL,"
    " ms INTEGER NOT NULL,"        // elapsed time of the win
    " wonat INTEGER NOT NULL,"     // UTC milliseconds since 1970
    " version TEXT NOT NULL);"     // program version
    "CREATE INDEX wins_by_seed ON wins (seed, ms);",
    // The game's replay (replay.h), kept with its win; NULL for the wins kept before replays.
    "ALTER TABLE wins ADD COLUMN replay BLOB;",
};
constexpr int64_t kSchemaVersion = static_cast<int64_t>(std::size(kSteps));

// What a file says of itself, in one statement (one snapshot): application id, schema version,
// number of schema entries.
constexpr const char* kIdentify =
    "SELECT (SELECT application_id FROM pragma_application_id),"
    " (SELECT user_version FROM pragma_user_version),"
    " (SELECT count(*) FROM sqlite_schema)";

// ?1 seed, ?2 seed value, ?3 ms, ?4 won at, ?5 version, ?6 replay (NULL: none).
constexpr const char* kInsert =
    "INSERT INTO wins (seed, seedvalue, ms, wonat, version, replay) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// One seed's best time, number of wins, latest win.
constexpr const char* kBest = "SELECT min(ms), count(*), max(wonat) FROM wins WHERE seed = ?1";
// Every seed's record, fastest first.
constexpr const char* kBests =
    "SELECT seed, min(ms), count(*), max(wonat) FROM wins GROUP BY seed ORDER BY min(ms), seed";
// The replay of one seed's fastest win that has one (the earliest of equal times).
constexpr const char* kBestReplay =
    "SELECT replay FROM wins WHERE seed = ?1 AND replay IS NOT NULL ORDER BY ms, wonat, id LIMIT 1";
// Every win of one seed, newest first.
constexpr const char* kWins =
    "SELECT seed, seedvalue, ms, wonat, version FROM wins WHERE seed = ?1 ORDER BY wonat DESC, id DESC";

}  // namespace orbivane::records_sql
