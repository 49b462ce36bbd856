// Files written through WriteStream: the old file stays as it was until the new one is whole and
// closed, and for good when a write, the flush or the close fails (a full disk) or the stream is
// dropped unclosed; permissions and symbolic links are kept; devices are written where they are.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/stream.h"

namespace orbivane {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A fresh folder holding one file, "old.bin", with the bytes "old".
class FileWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("file-writes-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Put(file_ = dir_ / "old.bin", "old");
  }
  void TearDown() override { fs::remove_all(dir_); }
  String Path() const { return FromUtf8(file_.string()); }
  // The names in the folder: a temporary file left behind shows here.
  std::size_t Entries() const { return std::size_t(std::distance(fs::directory_iterator(dir_), {})); }

  fs::path dir_, file_;
};

TEST_F(FileWrites, TheOldFileStaysUntilTheNewOneIsClosed) {
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path link = dir_ / "link.bin";
  fs::create_symlink(file_.filename(), link);
  Ref<Stream> w = WriteStream(FromUtf8(link.string()));
  ASSERT_TRUE(w);
  w->WriteString(u"new bytes");
  w->Flush();
  EXPECT_EQ(Slurp(file_), "old") << "not yet closed";
  CloseStream(w);
  EXPECT_EQ(Slurp(file_), "new bytes");
  EXPECT_TRUE(fs::is_symlink(link)) << "the link still names the file";
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write |
                                                                   fs::perms::group_read);
  EXPECT_EQ(Entries(), 2u) << "a temporary file is left";
  CloseStream(w);  // a second close does nothing
  EXPECT_EQ(Slurp(file_), "new bytes");
}

TEST_F(FileWrites, AStreamDroppedUnclosedChangesNothing) {
  {
    Ref<Stream> w = WriteStream(Path());
    ASSERT_TRUE(w);
    w->WriteString(u"half a file");
  }
  EXPECT_EQ(Slurp(file_), "old");
  EXPECT_EQ(Entries(), 1u);
  // And a new file that was never closed does not appear at all.
  { ASSERT_TRUE(WriteStream(FromUtf8((dir_ / "new.bin").string()))); }
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileWrites, ANewFileIsTheOwnersToReadAndWrite) {
  const fs::path made = dir_ / "new.bin";
  Ref<Stream> w = WriteStream(FromUtf8(made.string()));
  ASSERT_TRUE(w);
  w->WriteString(u"new");
  CloseStream(w);
  EXPECT_EQ(Slurp(made), "new");
  const fs::perms p = fs::status(made).permissions();
  EXPECT_EQ(p & (fs::perms::owner_read | fs::perms::owner_write), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(p & fs::perms::owner_exec, fs::perms::none);
}

#ifndef __EMSCRIPTEN__
// Which steps throw when a child process whose files may not grow past limit bytes (as on a full
// disk) writes n bytes to path and closes it: "write" and "close" for those that did (a close comes
// after a failed write too, and must not complete the file), "ok" for neither.
std::string WriteWithLimit(const String& path, std::size_t n, rlim_t limit) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    std::string said;
    Ref<Stream> w = WriteStream(path);
    if (!w) _exit(1);
    try {
      w->WriteBytes(std::string(n, 'n').data(), n);
    } catch (const StreamError&) {
      said = "write";
    }
    try {
      CloseStream(w);
    } catch (const StreamError&) {
      said += said.empty() ? "close" : ", close";
    }
    if (said.empty()) said = "ok";
    _exit(write(fds[1], said.data(), said.size()) > 0 ? 0 : 1);
  }
  close(fds[1]);
  char buf[32] = {};
  const ssize_t got = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return got > 0 ? buf : "the child said nothing";
}

// Regression: a file written in place was truncated first, and a failure at close went unseen,
// so a full disk left a cut-off file where the old one had been, and success was reported.
TEST_F(FileWrites, AFullDiskLeavesTheOldFileAsItWas) {
  struct Row {
    std::size_t bytes;
    const char* fails;  // the step that reports it
  } rows[] = {
      {100, "close"},     // still in the buffer until the close
      {100000, "write, close"},  // past the buffer: a write fails, and so does the close
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WriteWithLimit(Path(), row.bytes, 10), row.fails) << row.bytes;
    EXPECT_EQ(Slurp(file_), "old") << row.bytes;
    EXPECT_EQ(Entries(), 1u) << row.bytes << ": a temporary file is left";
  }
  EXPECT_EQ(WriteWithLimit(Path(), 100, 1000), "ok");
  EXPECT_EQ(Slurp(file_), std::string(100, 'n'));
}

TEST(Stream, DevicesAreWrittenInPlaceAndTheirErrorsReported) {
  Ref<Stream> null = WriteStream(u"/dev/null");
  ASSERT_TRUE(null);
  null->WriteString(u"gone");
  EXPECT_NO_THROW(CloseStream(null));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  Ref<Stream> full = WriteStream(u"/dev/full");
  ASSERT_TRUE(full);
  full->WriteString(u"no room");  // buffered
  EXPECT_THROW(CloseStream(full), StreamError);
}
#endif

}  // namespace
}  // namespace orbivane
