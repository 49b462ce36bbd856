// The notepad driven headless: a scripted session types, undoes and saves, and the file on disk is
// exactly the expected text; files the field cannot hold faithfully are refused untouched; a save
// that fails (a folder it may not write, a full disk) leaves the old file as it was. RunNotepad runs the notepad's frame step with RunFrames
// as the program does; on the headless backend onframe scripts each frame and closes the window
// after the last (stopwatch_test.cpp shows the same pattern, and stepping frames one at a time).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "input/modifiers.h"
#include "input/mouse.h"
#include "notepad_app.h"
#include "textfile.h"
#include "widgets/textfield.h"

using namespace orbivane;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

constexpr int kCtrl = 162, kEnd = 35, kEnter = 13, kLeft = 37;

// A notepad session: each step runs after one frame; the window is closed after the last step.
struct Session {
  std::vector<std::function<void(HeadlessBackend&)>> steps;

  // Types text, one character a frame as the field takes them.
  Session& Type(const String& text) {
    steps.push_back([text](HeadlessBackend& b) { b.Type(text); });
    for (std::size_t i = 0; i < text.size(); ++i) steps.push_back([](HeadlessBackend&) {});
    return *this;
  }
  // Holds the keys together for one frame, then lets them go.
  Session& Press(std::vector<int> keys) {
    steps.push_back([keys](HeadlessBackend& b) { for (int k : keys) b.SetKey(k, true); });
    steps.push_back([keys](HeadlessBackend& b) { for (int k : keys) b.SetKey(k, false); });
    return *this;
  }
  Session& Save() { return Press({kCtrl, 'S'}); }

  // Runs the notepad on path; the last window title goes to *title.
  int Run(const std::string& path, String* title = nullptr) {
    ResetTextFieldModule();
    ResetModifiers();
    ResetMouse();
    HeadlessBackend& h = InstallHeadless();
    h.onframe = [this](HeadlessBackend& b) {
      if (b.frames <= static_cast<int>(steps.size())) steps[b.frames - 1](b);
      else b.RequestClose();
    };
    const int status = RunNotepad(path);
    if (title) *title = h.title;
    return status;
  }
};

class Notepad : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("notepad-test-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "notes.txt").string();
  }
  void TearDown() override {
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
  void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string Read() {
    std::ostringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  }

  fs::path dir;
  std::string path;
};

TEST_F(Notepad, EditingUndoingAndSavingWritesExactlyTheText) {
  struct Case {
    const char* what;
    std::string before;  // the file's bytes; none when empty
    Session session;
    std::string after;
  } cases[] = {
      {"typing undone, typing, a new last line",
       "h\xc3\xa9llo w\xc3\xb6rld \xf0\x9f\x98\x80\nsecond line\n",
       Session().Type(u"ab").Press({kCtrl, 'Z'}).Type(u"X").Press({kCtrl, kEnd}).Press({kEnter}).Type(u"z").Save(),
       "Xh\xc3\xa9llo w\xc3\xb6rld \xf0\x9f\x98\x80\nsecond line\n\nz"},
      {"CRLF line ends stay CRLF", "a\r\nb\r\n",
       Session().Press({kCtrl, kEnd}).Press({kEnter}).Type(u"c").Save(), "a\r\nb\r\n\r\nc"},
      {"undo then redo, typed Latin-1", "one two",
       Session().Press({kCtrl, kEnd}).Type(u" \u00e9t\u00e9").Press({kCtrl, 'Z'}).Press({kCtrl, 'Y'}).Save(),
       "one two \xc3\xa9t\xc3\xa9"},
      {"a word move (to the space before the word), then a line break", "one two",
       Session().Press({kCtrl, kEnd}).Press({kCtrl, kLeft}).Press({kEnter}).Save(), "one\n two"},
      {"a new file", "", Session().Type(u"new").Save(), "new"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    if (!c.before.empty()) Write(c.before);
    String title;
    EXPECT_EQ(c.session.Run(path, &title), 0);
    EXPECT_EQ(Read(), c.after);
    EXPECT_EQ(title, u"notes.txt - notepad - saved");
  }
}

TEST_F(Notepad, UnsavedChangesAreMarkedAndNotWritten) {
  Write("keep");
  String title;
  EXPECT_EQ(Session().Type(u"x").Run(path, &title), 0);
  EXPECT_EQ(title, u"*notes.txt - notepad");
  EXPECT_EQ(Read(), "keep");
}

TEST_F(Notepad, EveryCharacterOfAFileItTakesSurvivesLoadingAndSaving) {
  const std::string files[] = {
      "", "\n", "no line end at the end", "\xef\xbb\xbf" "byte order mark\n", "nul \0 and tab \t\n"s,
      "\xef\xbf\xbd replacement character, \xe2\x82\xac euro, \xf0\x9f\x98\x80 outside 16 bits\n",
      "\xc3\xbe thorn\r\nand CRLF\r\n"};
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes);
    Write(bytes);
    const LoadedText t = LoadText(path);
    ASSERT_EQ(t.error, "");
    fs::remove(path);
    ASSERT_EQ(SaveText(path, t.text, t.eol), "");
    EXPECT_EQ(Read(), bytes);
  }
}

// A long file is read and decoded a piece at a time: characters of every length and both kinds of
// line end, falling at every offset from where the pieces meet, come out as the text the whole file
// decodes to, and what makes a file refused is still seen far into it.
TEST_F(Notepad, ALongFileReadsTheSameWhereverItsCharactersFall) {
  for (const std::string eol : {"\n", "\r\n"}) {
    for (const bool dense : {false, true}) {
      std::string bytes, lf;
      for (int i = 0; bytes.size() < 300'000; ++i) {
        std::string line = dense ? "" : std::string(std::size_t(i % 71), char('a' + i % 26));
        for (int k = 0; k < (dense ? i % 5 : 1); ++k) line += "\xf0\x9f\x98\x80";
        line += std::string(dense ? std::size_t(i % 3) : 1, 'x') + "\xc3\xa9\xe2\x82\xac";
        bytes += line + eol;
        lf += line + "\n";
      }
      SCOPED_TRACE((eol == "\n" ? "LF" : "CRLF") + std::string(dense ? ", dense" : ""));
      Write(bytes);
      const LoadedText t = LoadText(path);
      ASSERT_EQ(t.error, "");
      String expected = FromUtf8(lf);
      for (char16_t& c : expected) c = c == u'\n' ? char16_t(255) : c;
      EXPECT_TRUE(t.text == expected);
      EXPECT_EQ(t.eol, eol);
    }
  }
  const std::string plain(200'000, 'a'), crlf = "line\r\n";
  const std::pair<std::string, const char*> files[] = {
      {plain + "\r" + plain, "carriage return"},
      {plain + "\xc3" + plain, "not valid UTF-8"},
      {plain + "\xc3\xbf" + plain, "line breaks"},
      {plain + "\xf0\x9f\x98", "not valid UTF-8"},
      {[&] { std::string s; while (s.size() < 300'000) s += crlf; return s + "\n"; }(), "mixes CRLF and LF"},
  };
  for (const auto& [bytes, why] : files) {
    SCOPED_TRACE(why);
    Write(bytes);
    EXPECT_NE(LoadText(path).error.find(why), std::string::npos) << LoadText(path).error;
  }
}

TEST_F(Notepad, FilesTheFieldCannotHoldAreRefusedUntouched) {
  const std::pair<std::string, const char*> files[] = {
      {"bad \xc3\x28 byte", "not valid UTF-8"},
      {"overlong \xc0\xaf slash", "not valid UTF-8"},
      {"encoded surrogate \xed\xa0\x80", "not valid UTF-8"},
      {"cut short \xe2\x82", "not valid UTF-8"},
      {"y with diaeresis \xc3\xbf", "line breaks"},
      {"lone\rcarriage return", "carriage return"},
      {"mixed\r\nline\nends", "mixes CRLF and LF"},
  };
  for (const auto& [bytes, why] : files) {
    SCOPED_TRACE(bytes);
    Write(bytes);
    EXPECT_NE(LoadText(path).error.find(why), std::string::npos) << LoadText(path).error;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Session().Type(u"x").Save().Run(path), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(why), std::string::npos);
    EXPECT_EQ(Read(), bytes);
  }
  EXPECT_NE(SaveText(path, u"half \xd83d", "\n").find("half of a character"), std::string::npos);
}

TEST_F(Notepad, SavingKeepsPermissionsAndSavesThroughALink) {
  Write("old");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  const std::string link = (dir / "link.txt").string();
  fs::create_symlink("notes.txt", link);
  EXPECT_EQ(SaveText(link, u"new", "\n"), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(), "new");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << "a temporary file is left";
}

// Regression: a save must never lose the file, even when the new one cannot be written.
TEST_F(Notepad, ASaveThatFailsLeavesTheOldFileAndSaysWhy) {
  Write("old text\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // In a child process, as an unprivileged user when the tests run as root (root writes anywhere).
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(3);
        String title;
        const int status = Session().Type(u"new ").Save().Run(path, &title);
        const std::string t = ToUtf8(title);
        std::fprintf(stderr, "status %d, title \"%s\"\n", status, t.c_str());
        const bool ok = status == 0 && t.find("*notes.txt - notepad - not saved: ") == 0 &&
                        t.find("Permission denied") != std::string::npos && Read() == "old text\n" &&
                        std::distance(fs::directory_iterator(dir), fs::directory_iterator()) == 1;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Read(), "old text\n");
}

TEST_F(Notepad, ASaveOnAFullDiskLeavesTheOldFileAndSaysWhy) {
  Write("old text\n");
  // In a child process whose files may not grow at all, as on a full disk (the signal that would
  // say so ignored).
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_IGN);
        rlimit none = {};  // NOTE: no braced list with a comma inside the macro's argument
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) std::exit(3);
        String title;
        const int status = Session().Type(u"new ").Save().Run(path, &title);
        const std::string t = ToUtf8(title);
        std::fprintf(stderr, "status %d, title \"%s\"\n", status, t.c_str());
        const bool ok = status == 0 && t.find("*notes.txt - notepad - not saved: ") == 0 &&
                        t.find("File too large") != std::string::npos && Read() == "old text\n" &&
                        std::distance(fs::directory_iterator(dir), fs::directory_iterator()) == 1;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Read(), "old text\n");
}

}  // namespace
