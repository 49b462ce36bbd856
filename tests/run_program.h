// run_program: runs a built program as a shell does, for the tests of the command-line programs:
// its exit status and what it printed on standard output and standard error.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orbivane::testing {

struct ProgramResult {
  int status;  // -1 when the program did not exit normally
  std::string out, err;
};

inline std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder for the running test's files, named after the test and this process: ctest runs
// each test in a process of its own, and other checkouts may run the same tests at the same time.
inline std::filesystem::path ScratchDir(const std::string& stem) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                    (stem + "-" + info->name() + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs `prefix program args...` (prefix unquoted, e.g. "env -u DISPLAY"; every other word quoted)
// with no standard input, its output caught in files of dir.
inline ProgramResult RunProgram(const std::string& prefix, const std::string& program,
                                const std::vector<std::string>& args, const std::filesystem::path& dir) {
  std::string cmd = prefix + " " + ShellQuoted(program);
  for (const std::string& a : args) cmd += " " + ShellQuoted(a);
  cmd += " >" + ShellQuoted((dir / "stdout").string()) + " 2>" + ShellQuoted((dir / "stderr").string()) +
         " </dev/null";
  const int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, Slurp(dir / "stdout"), Slurp(dir / "stderr")};
}

}  // namespace orbivane::testing
