// cli: the game's command line. Reads the arguments, answers --help and --version, refuses what it
// cannot take, and hands a --seed over to the first game. Prints through the streams it is given
// and opens no window, so it runs, and is tested, without a display.
// Not here: the window and the games themselves (program.h).
//
//   int status = RunCommandLine(args, std::cout, std::cerr);   // args without the program name
//   if (status != kKeepRunning) return status;                 // printed something, or refused
//   ...open the window and RunGames()
//
// Exit statuses: 0 after --help or --version, 2 on a usage error (an unknown option, a missing
// argument, a stray word, a seed the prompt could not have taken); each error is one line on the
// error stream, the usage after it for the first three.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/strings.h"

namespace orbivane {

// ---- parsing -----------------------------------------------------------------------------------
struct CommandLine {
  enum class Action { Play, Help, Version, Usage };
  Action action = Action::Play;
  std::optional<std::string> seed;  // --seed TEXT, as given (UTF-8 bytes)
  std::string error;                // Usage: what was wrong, one line without the program name
};

// Every argument is read before anything is acted on, so an error anywhere wins over --help.
// Options: --seed TEXT (or --seed=TEXT; the last one counts), --help (-h), --version.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "Usage: orbivane [OPTION]..." with one line per option; ends with a line break.
std::string HelpText();
// "orbivane 1.0.0", the version CMake was given; ends with a line break.
std::string VersionText();

// ---- acting on it ------------------------------------------------------------------------------
constexpr int kKeepRunning = -1;
// Parses args and acts on everything short of playing: prints help or the version to out, or an
// error to err, and returns the exit status; otherwise loads the game's font, checks a --seed
// against the seed prompt (SeedRefusal), stores it for the first game and returns kKeepRunning.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orbivane
