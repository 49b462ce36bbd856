// cli: the game's command line. Reads the arguments, answers --help, --version, --records, --verify
// and --export-replay, refuses what it cannot take, and hands a --seed (and --no-records, --scale,
// --marks, --mute) to the games, or a --replay to watch. Prints through the streams it is given and
// opens no window, so it runs, and is tested, without a display.
// Not here: the window and the games themselves (program.h).
//
//   int status = RunCommandLine(args, std::cout, std::cerr);   // args without the program name
//   if (status != kKeepRunning) return status;                 // printed something, or refused
//   ...open the window and run the App (app.h)
//
// Exit statuses: 0 after --help, --version, --records, --export-replay or a --verify that finds a
// consistent win; 1 when --records or --export-replay cannot read the records file, --export-replay
// finds no replay or cannot write it, --verify finds no consistent win, or the file of --verify or
// --replay cannot be read as a replay; 2 on a usage error (an unknown option, a missing argument, a
// stray word, a seed the prompt could not have taken, a scale other than 1 to 4, options that exclude
// each other); each error is one line on the error stream, the usage after it for the first three.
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
  enum class Action { Play, Help, Version, Records, Verify, Export, Watch, Usage };
  Action action = Action::Play;
  std::optional<std::string> seed;  // --seed TEXT, as given (UTF-8 bytes)
  std::optional<std::string> recordsseed;  // --records SEED, as given
  std::string file;                 // --verify FILE, --replay FILE
  std::string exportseed;           // --export-replay SEED, as given
  std::optional<std::string> out;   // --out FILE (with --export-replay)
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
// from 1 to 4; the last one counts), --daily, --marks, --mute, --board URL, --name NAME, --verify
// FILE, --export-replay SEED with --out FILE, --replay FILE, --help (-h), --version.
// --help wins over --version, which wins over the rest; two of --records, --verify, --export-replay
// and --replay are refused, as are --records or --export-replay with --no-records, --out without
// --export-replay, and --daily with --seed. A --seed beside one of the four is left unused.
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

// ---- replay files (replay.h) ---------------------------------------------------------------------
// A replay file read whole (a pipe too), at most kMaxReplayBytes; none with *why (one line) when it
// cannot be read or is larger.
std::optional<std::string> ReadReplayFile(const std::filesystem::path& file, std::string* why);
// --verify FILE: re-plays the replay (replay_check.h); for a consistent win prints its seed, time and
// verdict to out, three lines, and returns 0; else one line on err and 1.
int VerifyReplayFile(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
// The file --export-replay writes without --out: the seed's letters, digits, "-" and "_" (every
// other byte becomes "-"), then ".replay", in the current folder: "nova 7" gives nova-7.replay.
std::string ReplayFileName(const std::string& seed);
// --export-replay SEED [--out FILE]: writes the replay of the seed's best win that has one (the seed
// lower-cased as the game takes it) from the records at records to `to` (ReplayFileName when empty;
// "-": standard output, and the line saying so goes to err), whole or not at all, and says so on out.
// 0, or 1 with one line on err. Reads the records only.
int ExportReplay(const std::filesystem::path& records, const std::string& seed, const std::string& to,
                 std::ostream& out, std::ostream& err);

}  // namespace orbivane
