// records_aside: the records file as a file. Setting a bad one aside together with its -wal and
// -shm, so that a kill at any point loses nothing of it; the folder lock that keeps games starting
// at once from opening the file while another game moves it; and refusing what is not a regular
// file before SQLite opens it (a FIFO would block the open for good).
// Not here: telling a bad file from a good one (records.cpp, with SQLite).
//
//   FolderLock lock(file.parent_path(), FolderLock::Mode::Exclusive);
//   if (std::string why = FinishSetAside(file, &to); !why.empty()) ...   // records are off
//   if (std::string why = NotRegular(file); !why.empty()) ...       // refused
//   AsideResult r = SetAside(file);                                  // r.to: where it went
//
// A set-aside is four steps, each one symbolic link or rename: a marker (file + ".aside", a symbolic link
// naming the copy-to-be), the file itself renamed to file.corrupt-<UTC time>, its -wal and its -shm
// renamed after it, then the marker removed. A kill between two steps leaves the marker, and the
// next FinishSetAside (run under the lock before every open) moves what is left where it belongs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace orbivane {

// ---- the folder lock -----------------------------------------------------------------------------
// An advisory lock (flock) on the folder that holds the records: exclusive for a game opening them
// (examining the file, setting it aside), shared for reading them. Waits at most wait_ms for
// another holder and then goes on without it, as on a folder that cannot be locked at all: the lock
// only ever shortens the races, it is never why records are off.
class FolderLock {
 public:
  enum class Mode { Shared, Exclusive };
  FolderLock(const std::filesystem::path& dir, Mode mode, int wait_ms = 5000);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // True when the lock is held.
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// ---- what the file is ----------------------------------------------------------------------------
// Empty when file, file-wal and file-shm are each a regular file (through symbolic links) or absent;
// else one line naming the first that is not ("... is not a regular file").
std::string NotRegular(const std::filesystem::path& file);

// ---- setting it aside ----------------------------------------------------------------------------
struct AsideResult {
  enum class Outcome { Moved, Gone, Failed };
  Outcome outcome = Outcome::Failed;
  std::string to;   // Moved: the copy's name
  std::string why;  // Failed: one line
};

// Moves file, then its -wal and -shm, to file.corrupt-<UTC time> (-2, -3, ... when taken), never
// over an existing file. Gone when file is no longer there (another game moved it first). after,
// when given, is called after each of the four steps with its number, 1 to 4 (a test stops there).
AsideResult SetAside(const std::filesystem::path& file, const std::function<void(int)>& after = {});

// Completes a set-aside that a kill cut short: when file's marker is there and file is not, its
// -wal and -shm go after the copy the marker names (*to, else left empty); then the marker goes.
// Empty, or one line saying what could not be moved.
std::string FinishSetAside(const std::filesystem::path& file, std::string* to);

}  // namespace orbivane
