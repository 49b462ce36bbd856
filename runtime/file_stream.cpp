// Files as streams. Reading is plain stdio. Writing goes to a temporary file beside the target,
// which takes the target's place (a rename) only at Close, once every byte is written, flushed and
// on the disk: a failed write, flush, close or rename leaves the target as it was and removes the
// temporary file, and so does a stream dropped without Close.
#include "file_stream_internal.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace orbivane {
namespace {

class FileReader : public Stream {
 public:
  explicit FileReader(std::FILE* f) : f_(f) {}
  ~FileReader() override { Close(); }

  std::size_t ReadSome(void* buf, std::size_t n) override {
    if (!f_) return 0;
    std::size_t k = std::fread(buf, 1, n, f_);
    pos_ += k;
    return k;
  }
  void WriteBytes(const void*, std::size_t) override { throw StreamError(kWriteError); }
  void Close() override {
    if (f_) std::fclose(f_);
    f_ = nullptr;
  }
  std::size_t Pos() const override { return pos_; }
  bool Eof() override {
    if (!f_) return true;
    int c = std::fgetc(f_);
    if (c == EOF) return true;
    std::ungetc(c, f_);
    return false;
  }

 private:
  std::FILE* f_;
  std::size_t pos_ = 0;
};

// So that a rename is on the disk as well as the data it brings.
void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + (slash == 0));
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes to temp, which replaces target at Close; with no temp, writes to target itself.
class FileWriter : public Stream {
 public:
  FileWriter(std::FILE* f, std::string temp, std::string target)
      : f_(f), temp_(std::move(temp)), target_(std::move(target)) {}
  ~FileWriter() override { Abandon(); }

  std::size_t ReadSome(void*, std::size_t) override { return 0; }
  void WriteBytes(const void* buf, std::size_t n) override {
    if (!f_ || failed_ || std::fwrite(buf, 1, n, f_) != n) Fail();
    pos_ += n;
  }
  void Flush() override {
    if (!f_ || failed_ || std::fflush(f_) != 0) Fail();
  }
  void Close() override {
    if (!f_) return;
    std::FILE* f = std::exchange(f_, nullptr);
    bool ok = !failed_ && std::fflush(f) == 0;
    if (ok && !temp_.empty()) ok = fsync(fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!temp_.empty()) ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
      if (!temp_.empty()) unlink(temp_.c_str());
      failed_ = true;
      throw StreamError(kWriteError);
    }
    if (!temp_.empty()) SyncFolderOf(target_);
  }
  std::size_t Pos() const override { return pos_; }
  bool Eof() override { return true; }

 private:
  [[noreturn]] void Fail() {
    failed_ = true;  // NOTE: nothing written after a failure counts; Close refuses the file
    throw StreamError(kWriteError);
  }
  void Abandon() {
    if (!f_) return;
    std::fclose(f_);
    f_ = nullptr;
    if (!temp_.empty()) unlink(temp_.c_str());
  }

  std::FILE* f_;
  std::string temp_, target_;
  bool failed_ = false;
  std::size_t pos_ = 0;
};

// The permissions of a new file: what the process's umask leaves of rw-rw-rw-.
mode_t NewFileMode() {
#ifdef __EMSCRIPTEN__
  return 0644;  // NOTE: no umask to ask under WebAssembly (node's raw file system answers nonsense)
#else
  const mode_t m = umask(0);
  umask(m);
  return 0666 & ~m;
#endif
}

// The file a path names, through symbolic links; the path itself when there is none yet.
std::string Resolved(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string out = real ? real : path;
  std::free(real);
  return out;
}

// Devices, FIFOs, sockets and the process's own descriptors (/dev/stdout) are written where they
// are: a rename would put a file in their place.
bool WrittenInPlace(const std::string& path, const struct stat* st) {
  if (st && !S_ISREG(st->st_mode)) return true;
  return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

}  // namespace

Ref<Stream> OpenFileToRead(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  return f ? std::make_shared<FileReader>(f) : nullptr;
}

Ref<Stream> OpenFileToWrite(const std::string& path) {
  const std::string target = Resolved(path);
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (WrittenInPlace(path, exists ? &st : nullptr)) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    return f ? std::make_shared<FileWriter>(f, "", path) : nullptr;
  }
  // NOTE: a file the user may not write stays unwritable, though its folder would allow a rename.
  if (exists && access(target.c_str(), W_OK) != 0) return nullptr;
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + (slash == 0));
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The old file's permissions, or a new file's.
  fchmod(fd, exists ? st.st_mode & 07777 : NewFileMode());
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(temp.c_str());
    return nullptr;
  }
  return std::make_shared<FileWriter>(f, temp, target);
}

}  // namespace orbivane
