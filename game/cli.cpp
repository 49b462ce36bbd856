// The game's command line: parsing, help and version texts, and acting on them before any window.
#include "game/cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "game/program.h"
#include "game/seedprompt.h"
#include "game/records.h"
#include "game/replay_check.h"
#include "orbivane/version.h"
#include "platform/graphics.h"

namespace orbivane {

namespace {
// One option: its name, the name of its argument ("" for none) and its line in the help.
struct OptionSpec {
  const char* name;
  // ParseCommandLine reads its first character to see whether an argument is wanted, so an option
  // without one needs "" here, not null.
  const char* argname;
  const char* help;
  bool optional = false;  // the argument may be left out
};

// Both FindOption and HelpText read this table, so a line here makes an option accepted and
// listed. What it does still has to be added to ParseCommandLine, or it is accepted and ignored.
constexpr OptionSpec kOptions[] = {
    {"--seed", "TEXT", "start the first game with this seed, as if typed at the seed prompt"},
    {"--daily", "", "start the first game on today's galaxy (the seed of the UTC date, e.g. 2027-01-03)"},
    {"--records", "[SEED]", "list your best time per seed, fastest first; with SEED, each win of it", true},
    {"--no-records", "", "play without reading or writing the records"},
    {"--scale", "N", "draw N times larger, N from 1 to 4 (default: as the desktop asks)"},
    {"--marks", "", "a shape on each world telling its colour (M switches them in a game)"},
    {"--mute", "", "start without sound (S switches it in a game; the choice is kept)"},
    {"--board", "URL", "send your wins to the shared board at URL, e.g. http://127.0.0.1:8088"},
    {"--name", "NAME", "your name on the shared board (default: your login name)"},
    {"--replay", "FILE", "watch a replay in the window (Space pauses, Right plays 4x, Escape stops)"},
    {"--verify", "FILE", "play a replay again under the rules: its seed, time and verdict"},
    {"--export-replay", "SEED", "write the replay of your best win of SEED to SEED.replay"},
    {"--out", "FILE", "where --export-replay writes"},
    {"--help", "", "show this help and exit"},
    {"--version", "", "show the version and exit"},
};

// Matches whole names only, so a shortened option such as --rec gives null. The pointer leads into
// the constant table and stays valid.
const OptionSpec* FindOption(const std::string& name) {
  for (const OptionSpec& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

// status, once out has taken everything written to it; else 1, said in one line on err.
int Written(std::ostream& out, std::ostream& err, int status) {
  // Cleared so that a leftover errno from an earlier call is not reported as the reason. The flush
  // then brings out failures, such as a full disk, that buffering has hidden so far.
  errno = 0;
  out.flush();
  // The stream remembers a failed write, so this also catches one made before the flush. In that
  // case errno may still be 0, and the message goes without a reason.
  if (out) return status;
  err << "orbivane: cannot write to standard output" << (errno ? ": " + std::string(std::strerror(errno)) : "") << "\n";
  return 1;
}

// Starts from a fresh CommandLine, so nothing of the options read before the error reaches the
// caller.
CommandLine UsageError(std::string why) {
  CommandLine c;
  c.action = CommandLine::Action::Usage;
  c.error = std::move(why);
  return c;
}
}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  bool help = false, version = false, records = false;
  std::vector<std::string> actions;  // the options that each do something other than play
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;  // from --name=value
    // Only words starting with "--" are split, at their first "=": --seed=a=b gives the name
    // --seed and the value a=b. The value is copied before the name is cut. --seed= gives an empty
    // value, which still counts as given.
    if (std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name == "-h") name = "--help";
    const OptionSpec* o = FindOption(name);
    // A lone "-" is not taken for an option and falls through to the next refusal. The name has
    // lost its value here, so --foo=3 is reported as --foo.
    if (!o && name.rfind("-", 0) == 0 && name != "-") return UsageError("unknown option " + name);
    if (!o) return UsageError("unexpected argument " + args[i]);
    const bool wants = *o->argname != '\0';
    if (!wants && value) return UsageError("option " + name + " takes no argument");
    if (wants && !value && o->optional) {
      // The next word is only looked at; one that starts with "-" stays for the next round of the
      // loop, so --records --mute lists all seeds and still reads --mute.
      if (i + 1 < args.size() && args[i + 1].rfind('-', 0) != 0) value = args[++i];
    } else if (wants && !value) {
      if (i + 1 >= args.size()) return UsageError("option " + name + " needs an argument");
      // A required argument is taken whatever it looks like: --seed --mute makes "--mute" the
      // seed. Advancing i keeps the word from being read again as an option.
      value = args[++i];
    }
    // From here value is set for every option whose argument is required, so those dereference it.
    // Only --records can come without one, and copies the optional as it is; a later bare
    // --records thus drops an earlier seed.
    if (name == "--seed") c.seed = *value;
    if (name == "--records") {
      records = true;
      c.recordsseed = value;
    }
    if (name == "--verify" || name == "--replay") c.file = *value;
    if (name == "--export-replay") c.exportseed = *value;
    if (name == "--out") c.out = *value;
    const bool acts = name == "--records" || name == "--verify" || name == "--export-replay" || name == "--replay";
    // Each name is kept once, so repeating an option does not make it conflict with itself:
    // --verify a --verify b leaves one entry, and b as the file.
    if (acts && std::find(actions.begin(), actions.end(), name) == actions.end()) actions.push_back(name);
    if (name == "--no-records") c.norecords = true;
    if (name == "--scale") {
      // The length test refuses "10", which would pass on its first digit alone, as well as "02"
      // and the empty word. What is left is one digit, and '3' - '0' gives 3.
      if (value->size() != 1 || (*value)[0] < '1' || (*value)[0] > '4')
        return UsageError("option --scale takes a whole number from 1 to 4, not " + *value);
      c.scale = (*value)[0] - '0';
    }
    if (name == "--daily") c.daily = true;
    if (name == "--marks") c.marks = true;
    if (name == "--mute") c.mute = true;
    if (name == "--board") c.board = *value;
    if (name == "--name") c.name = *value;
    if (name == "--help") help = true;
    if (name == "--version") version = true;
  }
  const auto given = [&actions](const char* name) {
    return std::find(actions.begin(), actions.end(), name) != actions.end();
  };
  // Conflicts are checked after the loop, so the order of the options does not matter. With three
  // of them, the message names the first two as they were given.
  if (actions.size() > 1) return UsageError("options " + actions[0] + " and " + actions[1] + " exclude each other");
  for (const char* name : {"--records", "--export-replay"})
    if (given(name) && c.norecords) return UsageError(std::string("options ") + name + " and --no-records exclude each other");
  // The optional tells a missing --out from an empty one, so --out= without --export-replay is
  // refused too.
  if (c.out && !given("--export-replay")) return UsageError("option --out goes with --export-replay");
  if (c.daily && c.seed) return UsageError("options --daily and --seed exclude each other");
  // At most one of the four actions is left at this point, so only the places of help and version
  // ahead of them matter. With none of these, the action stays Play.
  if (help) c.action = CommandLine::Action::Help;
  else if (version) c.action = CommandLine::Action::Version;
  else if (records) c.action = CommandLine::Action::Records;
  else if (given("--verify")) c.action = CommandLine::Action::Verify;
  else if (given("--export-replay")) c.action = CommandLine::Action::Export;
  else if (given("--replay")) c.action = CommandLine::Action::Watch;
  return c;
}

std::string HelpText() {
  std::string text =
      "Usage: orbivane [OPTION]...\n"
      "A real-time conquest game on a generated galaxy. Without options it opens its window at the\n"
      "seed prompt.\n\n";
  auto left = [](const OptionSpec& o) { return std::string("  ") + o.name + (*o.argname ? std::string(" ") + o.argname : ""); };
  std::size_t width = 20;
  // A first pass measures, the second pads. The longest left part, "  --export-replay SEED", has
  // 22 characters, so the help texts start after 24; the resize below therefore only adds spaces
  // and never cuts.
  for (const OptionSpec& o : kOptions) width = std::max(width, left(o).size() + 2);
  for (const OptionSpec& o : kOptions) {
    std::string line = left(o);
    line.resize(width, ' ');
    text += line + o.help + "\n";
  }
  text +=
      "\nA seed is what fits on the seed prompt's one line, in letters, digits, space and ASCII\n"
      "punctuation; upper and lower case give the same galaxy. Today's galaxy is the seed of the\n"
      "UTC date (2027-01-03): --daily, or Tab at the seed prompt, plays it. F1 there: how to play.\n"
      "Every win is kept in $XDG_DATA_HOME/orbivane/records.sqlite (~/.local/share/orbivane/ when\n"
      "XDG_DATA_HOME is not set); the seed prompt shows the best time for the seed typed.\n"
      "The drawing scale is --scale, else ORBIVANE_SCALE (1 to 4) from the environment, else the\n"
      "desktop's: its Xft.dpi resource, or the screen's size, divided by 96 and rounded.\n"
      "Marks: red worlds carry a triangle, green ones a square, blue ones a circle.\n"
      "Every game is recorded as it is played; a win keeps its replay in the records. --verify\n"
      "exits with 0 for a replay that is a consistent win and 1 for any other.\n"
      "Sound: S mutes and unmutes during a game; the choice is kept in\n"
      "$XDG_CONFIG_HOME/orbivane/settings.conf (~/.config/orbivane/ when XDG_CONFIG_HOME is not set)\n"
      "as the line mute=1 or mute=0. A machine without sound plays on and says so once.\n"
      "Shared board: --board and --name, else the lines board.url=URL and board.name=NAME of the same\n"
      "file; each win is then sent with its replay, and the seed prompt shows today's three fastest.\n"
      "A board that does not answer is said once, and the game plays on.\n"
      "Exit status: 0; 1 when no window can be opened, --records or --export-replay cannot read the\n"
      "records, --export-replay has no replay of the seed, --verify finds no consistent win, or\n"
      "standard output cannot be written; 2 when the command line is refused.\n";
  return text;
}

// The two literals and the macro are joined by the compiler, so ORBIVANE_VERSION has to be a
// string literal.
std::string VersionText() { return "orbivane " ORBIVANE_VERSION "\n"; }

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const CommandLine c = ParseCommandLine(args);
  switch (c.action) {
    case CommandLine::Action::Help:
      out << HelpText();
      return Written(out, err, 0);
    case CommandLine::Action::Version:
      out << VersionText();
      return Written(out, err, 0);
    case CommandLine::Action::Records:
      // ListRecords runs first, as an argument, so its output is already in the stream when
      // Written flushes it. A failed write turns even its 0 into 1.
      return Written(out, err, ListRecords(RecordsPath(), c.recordsseed, out, err));
    case CommandLine::Action::Verify:
      return Written(out, err, VerifyReplayFile(c.file, out, err));
    case CommandLine::Action::Export:
      // A missing --out becomes the empty name, for which ExportReplay picks the file name itself.
      return Written(out, err, ExportReplay(RecordsPath(), c.exportseed, c.out.value_or(""), out, err));
    case CommandLine::Action::Usage:
      err << "orbivane: " << c.error << "\n" << HelpText();
      return 2;
    case CommandLine::Action::Watch:
    case CommandLine::Action::Play:
      break;
  }
  // The replay is opened once here, so that a bad file is refused before any window. The run is
  // then dropped, and only the bytes are handed on.
  if (c.action == CommandLine::Action::Watch) {
    std::string why;
    std::optional<std::string> bytes = ReadReplayFile(c.file, &why);
    if (bytes) {
      ReplayRun run;
      if (!run.Open(*bytes)) why = run.error();
    }
    // Both failures end up in why, and an empty why is what lets the replay through.
    // ReadReplayFile and Open therefore have to leave a text whenever they fail.
    if (!why.empty()) {
      err << "orbivane: " << c.file << ": " << why << "\n";
      return 1;
    }
    program().watch = std::move(bytes);
  }
  if (c.seed) {
    // NOTE: checked in the prompt's own field with the font the prompt draws in, before any window.
    LoadGameFont();
    const String seed = FromUtf8(*c.seed);
    if (std::string why = SeedRefusal(seed); !why.empty()) {
      err << "orbivane: --seed: " << why << "\n";
      return 2;
    }
    program().firstseed = seed;
  }
  // The parser refuses --daily with --seed, so this never replaces a seed stored just above.
  if (c.daily) program().firstseed = TodaysSeed();
  if (c.norecords) program().userecords = false;
  program().scale = c.scale;
  program().marks = c.marks;
  // This has to come before StartSound, which can turn the mute on from the settings but does not
  // turn it off.
  program().muted = c.mute;
  program().boardurl = c.board;
  program().boardname = c.name;
  // An unset or empty variable passes silently. A bad value only costs a warning, even when
  // --scale is given, and the start goes on.
  if (const char* env = std::getenv("ORBIVANE_SCALE"); env && *env && !EnvironmentScale())
    err << "orbivane: ORBIVANE_SCALE=" << env << " is not a scale from 1 to 4; left out\n";
  return kKeepRunning;
}

}  // namespace orbivane
