// cli: the game's command line. Reads the arguments, answers --help, --version and --records,
// refuses what it cannot take, and hands a --seed (and --no-records, --scale, --marks, --mute) to the
// games. Prints through the streams it is given and opens no window, so it runs, and is tested,
// without a display.
// Not here: the window and the games themselves (program.h).
//
//   int status = RunCommandLine(args, std::cout, std::cerr);   // args without the program name
//   if (status != kKeepRunning) return status;                 // printed something, or refused
//   ...open the window and run the App (app.h)
//
// Exit statuses: 0 after --help, --version or --records, 1 when --records cannot read the records
// file, 2 on a usage error (an unknown option, a missing argument, a stray word, a seed the prompt
// could not have taken, a scale other than 1 to 4); each error is one line on the error stream, the
// usage after it for the first three.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/strings.h"

namespace orbivane {

// ---- parsing -----------------------------------------------------------------------------------
struct CommandLine {
  enum class Action { Play, Help, Version, Records, Usage };
  Action action = Action::Play;
  std::optional<std::string> seed;  // --seed TEXT, as given (UTF-8 bytes)
  std::optional<std::string> recordsseed;  // --records SEED, as given
  bool norecords = false;           // --no-records
  int scale = 0;                    // --scale N, 1 to 4; 0 when not given
  bool marks = false;               // --marks
  std::optional<std::string> board;  // --board URL
  std::optional<std::string> name;   // --name NAME
  bool mute = false;                // --mute
  bool daily = false;               // --daily: today's galaxy
  std::string error;                // Usage: what was wrong, one line without the program name
};

// Every argument is read before anything is acted on, so an error anywhere wins over --help.
// Options: --seed TEXT (or --seed=TEXT; the last one counts), --records [SEED] (the word after it is
// its SEED unless it starts with "-"; --records=SEED always), --no-records, --scale N (a whole number
// from 1 to 4; the last one counts), --daily, --marks, --mute, --board URL, --name NAME, --help
// (-h), --version.
// --help wins over --version, which wins over --records; --records with --no-records, and --daily
// with --seed, are refused.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "Usage: orbivane [OPTION]..." with one line per option; ends with a line break.
std::string HelpText();
// "orbivane 1.0.0", the version CMake was given; ends with a line break.
std::string VersionText();

// ---- acting on it ------------------------------------------------------------------------------
constexpr int kKeepRunning = -1;
// Parses args and acts on everything short of playing: prints help, the version or the records
// (of RecordsPath()) to out, or an error to err, and returns the exit status; otherwise loads the
// game's font, checks a --seed against the seed prompt (SeedRefusal), stores it for the first game,
// notes --no-records, --scale, --marks, --mute, --board and --name, warns on err (one line) of an ORBIVANE_SCALE that is no
// scale, and returns kKeepRunning.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// --records: every seed won in the records at file, one line each (seed, best time, wins, date of
// the last win), fastest first; with a seed (lower-cased as the game takes it), every win of that
// seed, newest first. One line when there is none. 0, or 1 with one line on err when the file
// cannot be read. Never creates, moves or changes a file. Seeds print quoted, with every byte
// outside printable ASCII as \xNN.
int ListRecords(const std::filesystem::path& file, const std::optional<std::string>& seed,
                std::ostream& out, std::ostream& err);

}  // namespace orbivane
