// The orbivane program's command line as a shell sees it: output streams and exit statuses, with
// no display at all, so an option that opened a window would fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_program.h"

namespace orbivane::testing {
namespace {

namespace fs = std::filesystem;

// Runs the program with the arguments and no display.
ProgramResult RunOrbivane(const std::vector<std::string>& args) {
  const fs::path dir = ScratchDir("orbivane-cli");
  ProgramResult r = RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY", ORBIVANE_GAME, args, dir);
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
  };
  for (const Row& row : rows) {
    ProgramResult r = RunOrbivane(row.args);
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
  }
}

}  // namespace
}  // namespace orbivane::testing
