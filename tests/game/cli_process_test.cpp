// The orbivane program's command line as a shell sees it: output streams and exit statuses, with
// no display at all, so an option that opened a window would fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_program.h"

namespace orbivane::testing {
namespace {

namespace fs = std::filesystem;

// Runs the program with the arguments, no display, and an empty temporary data folder and home
// (made ready by prepare, when given, before the run), from sh once sh has run setup (shell words);
// *wrote tells whether anything appeared in either folder. A run that takes more than 20 s is ended
// (status 124).
template <typename Prepare = void (*)(const fs::path&)>
ProgramResult RunOrbivane(const std::vector<std::string>& args, bool* wrote, Prepare prepare = [](const fs::path&) {},
                          const std::string& setup = ":") {
  const fs::path dir = ScratchDir("orbivane-cli");
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "home");
  prepare(dir / "data");
  const std::string prefix = "timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" +
                             ShellQuoted((dir / "data").string()) + " HOME=" + ShellQuoted((dir / "home").string()) +
                             " sh -c " + ShellQuoted(setup + "; exec \"$@\"") + " sh";
  ProgramResult r = RunProgram(prefix, ORBIVANE_GAME, args, dir);
  *wrote = !fs::is_empty(dir / "data") || !fs::is_empty(dir / "home");
  fs::remove_all(dir);
  return r;
}

TEST(OrbivaneProgram, AnswersTheCommandLineWithoutAWindow) {
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* out;  // what standard output starts with
    const char* err;  // what standard error starts with
  } rows[] = {
      {{"--help"}, 0, "Usage: orbivane [OPTION]...\n", ""},
      {{"--version"}, 0, "orbivane " ORBIVANE_PROJECT_VERSION "\n", ""},
      {{"--bogus"}, 2, "", "orbivane: unknown option --bogus\nUsage: orbivane"},
      {{"--seed"}, 2, "", "orbivane: option --seed needs an argument\nUsage: orbivane"},
      {{"--seed", "the whole quick brown fox"}, 2, "",
       "orbivane: --seed: longer than the seed prompt holds (it keeps \""},
      {{"--seed", "caf\xc3\xa9"}, 2, "", "orbivane: --seed: character 4 is not"},
      // A seed that is taken goes on to the window, which fails here (no display, or a build
      // without a window): nothing else is wrong.
      {{"--seed", "Nova 7"}, 1, "", "orbivane: "},
      {{"--no-records"}, 1, "", "orbivane: "},
      {{"--records"}, 0, "No wins recorded yet.\n", ""},
      {{"--records", "Nova 7"}, 0, "No wins recorded for seed \"nova 7\".\n", ""},
      {{"--records", "--no-records"}, 2, "", "orbivane: options --records and --no-records exclude each other\n"},
      // Replay files are read, checked and written before any window, and say their problem.
      {{"--verify", "none.replay"}, 1, "", "orbivane: none.replay: cannot be read: No such file or directory\n"},
      {{"--replay", "none.replay"}, 1, "", "orbivane: none.replay: cannot be read: No such file or directory\n"},
      {{"--verify", "/dev/null"}, 1, "", "orbivane: /dev/null: not a replay file\n"},
      {{"--export-replay", "Nova 7"}, 1, "", "orbivane: --export-replay: no win of \"nova 7\" with a replay in the records\n"},
  };
  for (const Row& row : rows) {
    bool wrote = false;
    ProgramResult r = RunOrbivane(row.args, &wrote);
    const std::string note = row.args[0] + (row.args.size() > 1 ? " " + row.args[1] : "");
    EXPECT_EQ(r.status, row.status) << note << "\n" << r.err;
    EXPECT_EQ(r.out.rfind(row.out, 0), 0u) << note << "\n" << r.out;
    EXPECT_EQ(r.err.rfind(row.err, 0), 0u) << note << "\n" << r.err;
    if (row.status != 2) {
      EXPECT_EQ(r.err.find("--seed"), std::string::npos) << note << "\n" << r.err;
    }
    if (*row.out == '\0') {
      EXPECT_EQ(r.out, "") << note;
    }
    if (*row.err == '\0') {
      EXPECT_EQ(r.err, "") << note;
    }
    EXPECT_FALSE(wrote) << note << ": no game was played, so no records file";
  }
}

// Regression: help, the version and the records said nothing and exited 0 when standard output was
// full.
TEST(OrbivaneProgram, StandardOutputThatCannotBeWrittenIsAFailure) {
  ASSERT_TRUE(fs::exists("/dev/full"));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"}, {"--version"}, {"--records"}}) {
    bool wrote = false;
    ProgramResult r = RunOrbivane(args, &wrote, [](const fs::path&) {}, "exec >/dev/full");
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, "orbivane: cannot write to standard output: No space left on device\n") << args[0];
  }
}

// Regression: --records on a FIFO waited for ever.
TEST(OrbivaneProgram, RecordsOnAFifoAreRefusedAtOnce) {
  std::string fifo;
  bool wrote = false;
  ProgramResult r = RunOrbivane({"--records"}, &wrote, [&](const fs::path& data) {
    fs::create_directories(data / "orbivane");
    fifo = (data / "orbivane" / "records.sqlite").string();
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "orbivane: --records: " + fifo + " is not a regular file\n");
}

}  // namespace
}  // namespace orbivane::testing
