// records: every won game, one row each, in one SQLite file; the best time per seed comes from them.
// Not here: noticing the win (program.cpp), the best line at the seed prompt (seedprompt.cpp), the
// --records listing (recordlist.cpp).
//
//   auto records = RecordStore::Open(RecordsPath(), std::cerr);   // null: records are off
//   records->Record({"hello", seedvalue, 83456, NowUtcMillis(), ORBIVANE_VERSION}, replay);
//   if (auto best = records->Best("hello")) ...best->ms, best->wins...
//
// The file is $XDG_DATA_HOME/orbivane/records.sqlite (~/.local/share/orbivane/ by default), in WAL
// mode with a busy timeout, so games running at once all keep their wins. Its schema carries a
// version (user_version) and the file an application id; a later release migrates forward, and this
// one leaves a file from a later release alone.
// Errors: nothing throws. Every problem is one line on the message stream given to Open:
//   - a folder or file that cannot be made, opened or written: records are off for the run;
//   - a file (or its -wal or -shm) that is not a regular file, such as a FIFO, a socket or a
//     device: refused before it is opened, records are off;
//   - a file that is not a records database, or a damaged one: renamed aside to
//     records.sqlite.corrupt-<UTC time> with its -wal and -shm (never overwritten, deleted or
//     folded together) and a new one started; a game killed while doing so leaves the rest to the
//     next game to open the records (records_aside.h). Games opening at once take turns at this.
// Every statement is prepared once; text from outside (the seed) is only ever a bound parameter.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#ifdef __EMSCRIPTEN__
#include <string_view>
#else
#include <ostream>
#endif

struct sqlite3;
struct sqlite3_stmt;

namespace orbivane {

// ---- what is kept -------------------------------------------------------------------------------
struct Win {
  std::string seed;       // seed text as played: lower case, UTF-8
  int32_t seedvalue = 0;  // what it seeded the generator with
  int32_t ms = 0;         // elapsed time when the game was won, as the display froze it
  int64_t when = 0;       // UTC milliseconds since 1970
  std::string version;    // the program version that played it
  bool operator==(const Win&) const = default;
};

// One seed's record: its fastest win, how many wins, the latest one.
struct SeedBest {
  std::string seed;
  int32_t ms = 0;
  int64_t wins = 0;
  int64_t last = 0;  // UTC milliseconds since 1970
  bool operator==(const SeedBest&) const = default;
};

// ---- messages ------------------------------------------------------------------------------------
// Where the store says what went wrong, a line at a time: standard error on the desktop. The
// browser build writes to the page's console without the iostreams, which would add half the
// game's size to the page.
#ifdef __EMSCRIPTEN__
class Messages {
 public:
  // Text, sent on at each line end.
  Messages& operator<<(std::string_view text);
 private:
  std::string line_;
};
// The page's console.
Messages& ConsoleMessages();
#else
using Messages = std::ostream;
#endif

// ---- where ---------------------------------------------------------------------------------------
// $XDG_DATA_HOME/orbivane/records.sqlite when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/orbivane/records.sqlite (HOME from the password database when unset); empty
// when there is no home either.
std::filesystem::path RecordsPath();
// The wall clock in UTC milliseconds since 1970.
int64_t NowUtcMillis();

// ---- the store -----------------------------------------------------------------------------------
class RecordStore {
 public:
  // How long one call may wait for another game's write: a win is recorded inside a frame.
  static constexpr int kFrameWaitMs = 4;
  // How long opening and the last writes at close may wait.
  static constexpr int kCloseWaitMs = 5000;

  // For the game: opens file, creating its folder and the file when missing, setting a bad one
  // aside. Null when records are off; every message (one line each) goes to messages, which must
  // outlive the store.
  static std::unique_ptr<RecordStore> Open(const std::filesystem::path& file, Messages& messages);
  // For reading only: never creates, moves or changes file. Null with *why (one line) when the
  // file is missing, unreadable, not a records database or from a later release.
  static std::unique_ptr<RecordStore> OpenToRead(const std::filesystem::path& file, std::string* why);
  // Writes the wins still waiting, then closes.
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Keeps a win with its game's replay (replay.h; empty: none), as one transaction. Waits at most kFrameWaitMs for another game's write; a win
  // that could not be written yet waits for the next call (or the close) instead. False when the
  // win is not written yet; after a write fails for good, records are off (one message) and every
  // later call does nothing.
  bool Record(const Win& win, std::string replay = {});
  // Tries again to write the wins still waiting, waiting at most wait_ms for another game's write
  // (the game calls it once a frame). True when none is waiting any more.
  bool Flush(int wait_ms = kFrameWaitMs);
  // The record of one seed (exact text, case and all); none when it has no win or on any error.
  std::optional<SeedBest> Best(const std::string& seed);
  // Every seed's record, fastest first (then by seed text); none when the file cannot be read.
  std::optional<std::vector<SeedBest>> Bests();
  // Every win of one seed, newest first, without their replays; none when the file cannot be read.
  std::optional<std::vector<Win>> Wins(const std::string& seed);
  // The replay of the seed's fastest win that has one (the earliest of equal times); none when no
  // win of the seed has a replay, or on any error.
  std::optional<std::string> BestReplay(const std::string& seed);

  // True once records are off for this run.
  bool off() const { return off_; }
  // Why the last read or write failed (SQLite's words); empty when nothing failed.
  const std::string& lasterror() const { return lasterror_; }
  // Wins not written yet.
  std::size_t pending() const { return pending_.size(); }

 private:
  RecordStore(sqlite3* db, std::filesystem::path file, Messages* messages);
  bool Prepare();
  bool WritePending(int wait_ms);
  void TurnOff(const std::string& why);
  bool Failed(int rc);

  sqlite3* db_;
  std::filesystem::path file_;
  Messages* messages_;  // null for a read-only store
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* best_ = nullptr;
  sqlite3_stmt* bests_ = nullptr;
  sqlite3_stmt* wins_ = nullptr;
  sqlite3_stmt* bestreplay_ = nullptr;
  struct Waiting {
    Win win;
    std::string replay;
  };
  std::deque<Waiting> pending_;
  bool off_ = false;
  std::string lasterror_;
};

}  // namespace orbivane
