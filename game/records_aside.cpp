// The records file as a file: the folder lock, regular files only, and setting a bad file aside
// in steps that a kill can cut short at any point without losing a byte of it.
#include "game/records_aside.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "game/records.h"

namespace orbivane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm"};

// "20261215T103050Z" for a UTC time.
std::string UtcStamp(int64_t ms) {
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  char buf[32] = "00000000T000000Z";
  if (gmtime_r(&t, &tm)) std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Whether anything (a dangling symbolic link too) has the name.
bool Taken(const std::string& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

// Renames from to to unless to exists. 0, or errno.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A filesystem without RENAME_NOREPLACE: look first.
  if (Taken(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// So that a power cut keeps the renames done so far, in their order.
void SyncFolder(const fs::path& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::string MarkerOf(const fs::path& file) { return file.string() + ".aside"; }

// The first of stem, stem-2, stem-3, ... free for the copy and both its companions.
std::string FreeName(const std::string& stem) {
  for (int n = 1; n <= 100; ++n) {
    const std::string to = n == 1 ? stem : stem + "-" + std::to_string(n);
    if (!Taken(to) && !Taken(to + kCompanions[0]) && !Taken(to + kCompanions[1])) return to;
  }
  return "";
}

// The copy a marker names: a name beside file that a set-aside gives, else empty.
std::string MarkedCopy(const fs::path& file) {
  char buf[PATH_MAX];
  const ssize_t n = readlink(MarkerOf(file).c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return "";
  const std::string name(buf, static_cast<std::size_t>(n));
  const std::string prefix = file.filename().string() + ".corrupt-";
  if (name.find('/') != std::string::npos || name.rfind(prefix, 0) != 0) return "";
  return (file.parent_path() / name).string();
}

AsideResult Failed(std::string why) { return {AsideResult::Outcome::Failed, "", std::move(why)}; }

}  // namespace

// ---- the folder lock -----------------------------------------------------------------------------
FolderLock::FolderLock(const fs::path& dir, Mode mode, int wait_ms) {
  fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  const int op = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  // NOTE: polled, not waited for: a holder that is stopped (Ctrl+Z) must not hold every new game.
  while (!(held_ = flock(fd_, op) == 0)) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // closing lets the lock go
}

// ---- what the file is ----------------------------------------------------------------------------
std::string NotRegular(const fs::path& file) {
  for (const std::string& p : {file.string(), file.string() + kCompanions[0], file.string() + kCompanions[1]}) {
    struct stat st {};
    if (stat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return p + " is not a regular file";
  }
  return "";
}

// ---- setting it aside ----------------------------------------------------------------------------
AsideResult SetAside(const fs::path& file, const std::function<void(int)>& after) {
  auto step = [&](int n) {
    if (after) after(n);
  };
  const std::string to = FreeName(file.string() + ".corrupt-" + UtcStamp(NowUtcMillis()));
  if (to.empty()) return Failed("too many set-aside copies already");
  const std::string marker = MarkerOf(file);
  unlink(marker.c_str());  // one left by a set-aside that failed: this one takes over
  // NOTE: a folder without symbolic links gets no marker; the steps still come in their safe order.
  const bool marked = symlink(fs::path(to).filename().c_str(), marker.c_str()) == 0;
  if (marked) SyncFolder(file.parent_path());
  step(1);
  if (const int err = RenameNoReplace(file.string(), to); err != 0) {
    unlink(marker.c_str());
    if (err == ENOENT) return {AsideResult::Outcome::Gone, "", ""};
    return Failed(std::strerror(err));
  }
  step(2);
  for (int i = 0; i < 2; ++i) {
    const std::string c = kCompanions[i];
    const int err = RenameNoReplace(file.string() + c, to + c);
    // NOTE: the marker stays, so the next start moves what is left after the copy.
    if (err != 0 && err != ENOENT) return Failed("cannot move its " + c + " file: " + std::strerror(err));
    step(3 + i);
  }
  if (marked) unlink(marker.c_str());
  SyncFolder(file.parent_path());
  return {AsideResult::Outcome::Moved, to, ""};
}

std::string FinishSetAside(const fs::path& file, std::string* to) {
  const std::string copy = MarkedCopy(file);
  if (copy.empty()) return "";
  // The file still there: the kill came before it moved, and nothing did.
  if (!Taken(file.string())) {
    for (const char* c : kCompanions) {
      const int err = RenameNoReplace(file.string() + c, copy + c);
      if (err != 0 && err != ENOENT)
        return "cannot move " + file.string() + c + " after " + copy + ": " + std::strerror(err);
    }
    *to = copy;
  }
  unlink(MarkerOf(file).c_str());
  SyncFolder(file.parent_path());
  return "";
}

}  // namespace orbivane
