// The game's command line: parsing, what it prints, the seed checks against the prompt, and a seed
// given on the command line playing the first game.
#include <sstream>

#include "autoplay.h"
#include "boardlink/names.h"
#include "game/cli.h"
#include "game/replay.h"
#include "game_fixture.h"
#include "records_fixture.h"
#include "tests/run_program.h"
#include "widgets/textfield.h"

namespace orbivane::testing {
namespace {

using Action = CommandLine::Action;

// Each row is one command line and what parsing it must give; trailing fields left out of a row
// take their defaults. An unusable option anywhere beats the rest, so --help followed by --bogus
// is a usage error, while --version followed by --help asks for help.
TEST(CommandLine, ParsesOptionsAndRefusesTheRest) {
  struct Row {
    std::vector<std::string> args;
    Action action;
    // nullopt means that --seed was not given, which differs from an empty string: --seed= gives a
    // seed whose text is blank. When the option comes twice the later text stands, so a then b
    // leaves b.
    std::optional<std::string> seed;
    const char* error;
    // The same distinction as for seed: --records alone leaves nullopt and lists every seed, while
    // --records= asks for the wins of the empty seed.
    std::optional<std::string> recordsseed = std::nullopt;
    bool norecords = false;
  } rows[] = {
      {{}, Action::Play, std::nullopt, ""},
      {{"--help"}, Action::Help, std::nullopt, ""},
      {{"-h"}, Action::Help, std::nullopt, ""},
      {{"--version"}, Action::Version, std::nullopt, ""},
      {{"--version", "--help"}, Action::Help, std::nullopt, ""},
      {{"--seed", "Nova 7"}, Action::Play, "Nova 7", ""},
      {{"--seed=Nova 7"}, Action::Play, "Nova 7", ""},
      {{"--seed="}, Action::Play, "", ""},
      {{"--seed", "a", "--seed", "b"}, Action::Play, "b", ""},
      {{"--seed", "--help"}, Action::Play, "--help", ""},  // an option's argument is taken as it is
      {{"--bogus"}, Action::Usage, std::nullopt, "unknown option --bogus"},
      {{"-x"}, Action::Usage, std::nullopt, "unknown option -x"},
      {{"--help", "--bogus"}, Action::Usage, std::nullopt, "unknown option --bogus"},
      {{"--seed"}, Action::Usage, std::nullopt, "option --seed needs an argument"},
      {{"--version=2"}, Action::Usage, std::nullopt, "option --version takes no argument"},
      {{"galaxy"}, Action::Usage, std::nullopt, "unexpected argument galaxy"},
      {{"-"}, Action::Usage, std::nullopt, "unexpected argument -"},
      {{"--records"}, Action::Records, std::nullopt, ""},
      {{"--records", "Nova 7"}, Action::Records, std::nullopt, "", "Nova 7"},
      {{"--records=Nova 7"}, Action::Records, std::nullopt, "", "Nova 7"},
      {{"--records="}, Action::Records, std::nullopt, "", ""},
      {{"--records=-5"}, Action::Records, std::nullopt, "", "-5"},
      {{"--records", "-5"}, Action::Usage, std::nullopt, "unknown option -5"},  // a word with - is an option
      {{"--records", "--seed", "x"}, Action::Records, "x", ""},
      {{"--records", "a", "b"}, Action::Usage, std::nullopt, "unexpected argument b"},
      {{"--version", "--records"}, Action::Version, std::nullopt, ""},
      {{"--no-records"}, Action::Play, std::nullopt, "", std::nullopt, true},
      {{"--no-records", "--seed", "x"}, Action::Play, "x", "", std::nullopt, true},
      {{"--no-records=yes"}, Action::Usage, std::nullopt, "option --no-records takes no argument"},
      {{"--records", "--no-records"}, Action::Usage, std::nullopt,
       "options --records and --no-records exclude each other"},
      {{"--help", "--no-records", "--records"}, Action::Usage, std::nullopt,
       "options --records and --no-records exclude each other"},
  };
  for (const Row& row : rows) {
    std::string note;
    // The brackets keep argument boundaries visible in a failure message: --seed and Nova 7 print
    // as [--seed][Nova 7], the single word as [--seed=Nova 7].
    for (const std::string& a : row.args) note += "[" + a + "]";
    CommandLine c = ParseCommandLine(row.args);
    EXPECT_EQ(c.action, row.action) << note;
    EXPECT_EQ(c.error, row.error) << note;
    // For a refused command line just the action and the error text are checked; what the other
    // fields hold then is left open.
    if (row.action != Action::Usage) {
      EXPECT_EQ(c.seed, row.seed) << note;
      EXPECT_EQ(c.recordsseed, row.recordsseed) << note;
      EXPECT_EQ(c.norecords, row.norecords) << note;
    }
  }
}

// What the command line prints, where, and the exit status.
using Printed = ProgramResult;

// Runs the command line inside the test process with strings in place of the two streams. Whatever
// it stores in program() therefore stays behind for the test to read, and also for the next call,
// until ResetProgram. A status of kKeepRunning means that there is a game to go on to, not an exit
// status.
Printed RunCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunCommandLine(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  Printed help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // rfind with position 0 can match nowhere but at the start, so this is a test for how the text
  // begins; the other tests here use the same idiom.
  EXPECT_EQ(help.out.rfind("Usage: orbivane [OPTION]...\n", 0), 0u) << help.out;
  // The two leading spaces and the trailing one tie each option to its own indented entry in the
  // help, so a mention inside a sentence, where single spaces surround it, does not count.
  for (const char* option : {"  --seed TEXT ", "  --records [SEED] ", "  --no-records ", "  --scale N ", "  --marks ",
                             "  --mute ", "  --help ", "  --version ", "ORBIVANE_SCALE", "Xft.dpi", "triangle",
                             "settings.conf"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " in:\n" << help.out;

  Printed version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("orbivane ") + ORBIVANE_PROJECT_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}

TEST(CommandLine, UsageErrorsPrintOneLineThenTheUsageAndExitTwo) {
  for (auto args : {std::vector<std::string>{"--frobnicate"}, std::vector<std::string>{"--seed"}}) {
    Printed p = RunCli(args);
    EXPECT_EQ(p.status, 2) << args[0];
    EXPECT_EQ(p.out, "") << args[0];
    const std::size_t eol = p.err.find('\n');
    // This has to stop the test: npos + 1 wraps round to 0, and the last check would then compare
    // the whole error text instead of what follows its first line.
    ASSERT_NE(eol, std::string::npos) << args[0];
    // The expected message comes from the parser itself. Its wording is pinned by the parsing
    // table above; this test is about the layout, a prefixed line and then exactly the help text.
    EXPECT_EQ(p.err.substr(0, eol), "orbivane: " + ParseCommandLine(args).error);
    EXPECT_EQ(p.err.substr(eol + 1), HelpText());
  }
}

// --scale N (1 to 4, the last one counts) and --marks; anything else for N is a usage error.
TEST(CommandLine, ScaleAndMarks) {
  // A scale of 0 stands for no --scale given, which is why 0 is not accepted as an argument.
  // Spellings are strict too: 02 and 2.0 are refused although both have the value 2.
  struct Row {
    std::vector<std::string> args;
    int scale;
    bool marks;
    const char* error;
  } rows[] = {
      {{}, 0, false, ""},
      {{"--scale", "2"}, 2, false, ""},
      {{"--scale=4", "--marks"}, 4, true, ""},
      {{"--scale", "1", "--scale", "3"}, 3, false, ""},
      {{"--marks", "--seed", "x"}, 0, true, ""},
      {{"--scale", "0"}, 0, false, "option --scale takes a whole number from 1 to 4, not 0"},
      {{"--scale", "5"}, 0, false, "option --scale takes a whole number from 1 to 4, not 5"},
      {{"--scale=2.0"}, 0, false, "option --scale takes a whole number from 1 to 4, not 2.0"},
      {{"--scale", "02"}, 0, false, "option --scale takes a whole number from 1 to 4, not 02"},
      {{"--scale="}, 0, false, "option --scale takes a whole number from 1 to 4, not "},
      {{"--scale"}, 0, false, "option --scale needs an argument"},
      {{"--marks=1"}, 0, false, "option --marks takes no argument"},
  };
  for (const Row& row : rows) {
    std::string note;
    for (const std::string& a : row.args) note += "[" + a + "]";
    CommandLine c = ParseCommandLine(row.args);
    EXPECT_EQ(c.error, row.error) << note;
    // The table has no column for the action because the error decides it: any error text means
    // Usage, an empty one means Play.
    EXPECT_EQ(c.action, *row.error ? Action::Usage : Action::Play) << note;
    if (!*row.error) {
      EXPECT_EQ(c.scale, row.scale) << note;
      EXPECT_EQ(c.marks, row.marks) << note;
    }
  }
}

// --mute starts this run muted; it is a switch with no argument.
TEST(CommandLine, Mute) {
  // program() is shared by all tests in the process, so the state is reset before the first check
  // and again at the end, or a muted flag could carry over into another test.
  ResetProgram();
  EXPECT_TRUE(ParseCommandLine({"--mute"}).mute);
  EXPECT_FALSE(ParseCommandLine({"--marks"}).mute);
  EXPECT_EQ(ParseCommandLine({"--mute=1"}).error, "option --mute takes no argument");
  EXPECT_EQ(RunCli({"--mute", "--no-records"}).status, kKeepRunning);
  EXPECT_TRUE(program().muted);
  // There is deliberately no ResetProgram between the two runs: the second must clear the flag
  // that the first one set, so the command line has to assign it each time and not merely switch
  // it on.
  EXPECT_EQ(RunCli({}).status, kKeepRunning);
  EXPECT_FALSE(program().muted);
  ResetProgram();
}

class CommandLineSeed : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetTextFieldModule();
  }
  // The text the prompt keeps when text is typed into it, then Enter.
  String TypedAtThePrompt(const String& text) {
    // The text and the Enter key are put in place before the call because AskSeed runs the prompt
    // through to its answer; nothing here could feed it input once it has started. The key is let
    // go afterwards so that the next prompt does not begin with Enter held.
    h->Type(text);
    h->SetKey(13, true);
    String kept = AskSeed(u"");
    h->SetKey(13, false);
    return kept;
  }
};

// --scale reaches the window (over the desktop's scale and ORBIVANE_SCALE), --marks the games; an
// ORBIVANE_SCALE that is no scale is left out with one line on the error stream.
TEST_F(CommandLineSeed, ScaleAndMarksReachTheGame) {
  struct Row {
    std::vector<std::string> args;
    const char* env;
    int scale;
    bool marks, warned;
  } rows[] = {
      {{"--scale", "3", "--marks"}, "2", 3, true, false},
      {{}, "2", 2, false, false},
      {{}, "9", 1, false, true},
      {{"--scale", "2"}, "big", 2, false, true},
  };
  for (const Row& row : rows) {
    ResetProgram();
    // The variable is in place twice, around RunCli, which warns about a bad value, and around
    // StartUp, which opens the window at the scale. In the row with 9 the warning appears and the
    // window gets scale 1; in the row with big, --scale 2 decides the scale but the warning still
    // comes.
    setenv("ORBIVANE_SCALE", row.env, 1);
    Printed p = RunCli(row.args);
    unsetenv("ORBIVANE_SCALE");
    EXPECT_EQ(p.status, kKeepRunning) << row.env;
    EXPECT_EQ(p.err, row.warned ? "orbivane: ORBIVANE_SCALE=" + std::string(row.env) +
                                      " is not a scale from 1 to 4; left out\n"
                                : "");
    EXPECT_EQ(program().marks, row.marks);
    setenv("ORBIVANE_SCALE", row.env, 1);
    // Each row needs a fresh backend for its own window, and h must follow it, since the fixture's
    // helpers script their input through h.
    h = &InstallHeadless();
    std::string why;
    ASSERT_TRUE(StartUp(&why)) << why;
    unsetenv("ORBIVANE_SCALE");
    EXPECT_EQ(GraphicsScale(), row.scale) << row.env;
  }
}

// Positions in the refusals count from 1: in the text with a tab, the letters t, a and b come
// first, so the tab is character 4.
TEST_F(CommandLineSeed, RefusesWhatThePromptWouldNotTake) {
  struct Row {
    const char* seed;
    const char* refusal;  // "" when taken
  } rows[] = {
      {"Nova 7!", ""},
      {"", ""},  // blank, as at the prompt: a seed from the clock
      {"caf\xc3\xa9", "character 4 is not one the seed prompt takes"},
      {"tab\there", "character 4 is not one the seed prompt takes"},
      {"\xff", "character 1 is not one the seed prompt takes"},  // not UTF-8 at all
      {"del\x7f", "character 4 is not one the seed prompt takes"},
  };
  for (const Row& row : rows) {
    ResetProgram();
    Printed p = RunCli({"--seed", row.seed});
    if (*row.refusal == '\0') {
      EXPECT_EQ(p.status, kKeepRunning) << row.seed << ": " << p.err;
      // The seed is kept as given, capitals included; lower case comes later, when the game takes
      // it. Comparing an optional with a plain value also fails if the optional is empty, so the
      // blank seed must be stored as an empty text and not be treated as absent.
      EXPECT_EQ(program().firstseed, FromUtf8(row.seed)) << row.seed;
    } else {
      EXPECT_EQ(p.status, 2) << row.seed;
      EXPECT_EQ(p.err.rfind(std::string("orbivane: --seed: ") + row.refusal, 0), 0u) << p.err;
      // The first newline being the last character means that exactly one line was printed. A
      // refused seed is not followed by the usage text, unlike an unknown option, though both exit
      // with 2.
      EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << "one line: " << p.err;
      EXPECT_FALSE(program().firstseed.has_value()) << row.seed;
    }
  }
}

TEST_F(CommandLineSeed, DailyPlaysTodaysGalaxyAndExcludesASeed) {
  const String today = TodaysSeed();
  ASSERT_EQ(today, FromUtf8(board::DailySeed(NowUtcMillis())));
  ASSERT_EQ(RunCli({"--daily"}).status, kKeepRunning);
  EXPECT_EQ(program().firstseed, today);
  // The accepted run has left today's seed in firstseed. Without this reset the check below, that
  // a refused command line stores no seed, would fail on that leftover.
  ResetProgram();
  // Both orders and both spellings of --seed are tried, since the conflict must not depend on
  // which option is read first.
  for (const auto& args : {std::vector<std::string>{"--daily", "--seed", "x"}, {"--seed=x", "--daily"}}) {
    Printed p = RunCli(args);
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.err.rfind("orbivane: options --daily and --seed exclude each other\n", 0), 0u) << p.err;
    EXPECT_FALSE(program().firstseed.has_value());
  }
  EXPECT_EQ(RunCli({"--daily=1"}).status, 2);
}

TEST_F(CommandLineSeed, TakesExactlyWhatTheFieldHolds) {
  // A word too wide for the field, and words that wrap at a space: the prompt keeps the first line.
  for (const String& text : {String(40, u'w'), String(u"alpha beta gamma delta epsilon")}) {
    const String kept = TypedAtThePrompt(text);
    // Makes sure that the sample really overflows the field; if the prompt kept all of it, the
    // refusal expected below would have no cause.
    ASSERT_LT(kept.size(), text.size()) << ToUtf8(text);
    // The two checks sit on either side of the limit: what the real prompt kept must be accepted,
    // and the full text must be refused with that same kept part quoted. This ties SeedRefusal to
    // the field's own measuring, so a change to the field's width or wrapping has to reach both.
    EXPECT_EQ(SeedRefusal(kept), "") << ToUtf8(kept);
    EXPECT_EQ(SeedRefusal(text), "longer than the seed prompt holds (it keeps \"" + ToUtf8(kept) + "\")");
    // Upper case is measured too, as typed, and lower case as the next prompt shows it.
    EXPECT_NE(SeedRefusal(LowerCase(text)), "");
  }
}

TEST_F(CommandLineSeed, PlaysTheFirstGameWithoutThePromptThenEscapeShowsIt) {
  // Reduces a galaxy to the position and colour of its worlds, in list order. Two games never
  // share world objects, so comparing pointers would fail, and owners are left out because they
  // change during play.
  auto layout = [](const map& m) {
    std::vector<std::tuple<double, double, int32_t>> out;
    for (auto& w : m.worlds) out.emplace_back(w->x, w->y, w->color);
    return out;
  };
  ASSERT_EQ(RunCli({"--seed", "Nova 7"}).status, kKeepRunning);
  App app;
  auto step = [&app] { return StepFrame([&app] { return app.Step(); }); };
  // Looks for a text run equal to the whole text, so a longer run that merely contains it does not
  // count.
  auto shows = [](const DrawList& frame, const String& text) {
    for (const TextRun& run : TextRuns(frame))
      if (run.text == text) return true;
    return false;
  };
  // The first frame is the game's: no prompt.
  ASSERT_TRUE(step());
  Ref<game> given = app.current();
  ASSERT_TRUE(given);
  EXPECT_EQ(h->frames, 1);
  EXPECT_TRUE(shows(h->lastframe, u"Seed: nova 7"));
  EXPECT_EQ(program().seedtext, u"nova 7");
  EXPECT_FALSE(program().firstseed.has_value()) << "taken by the first game only";

  // Escape: the next game starts at the prompt, showing the seed; Enter there replays the galaxy.
  h->SetKey(27, true);
  // Each key is held for one frame and then released, and a frame without keys is run before
  // Enter, so the prompt sees Enter as a new press.
  ASSERT_TRUE(step());
  h->SetKey(27, false);
  EXPECT_FALSE(app.current()) << "the prompt is up";
  EXPECT_TRUE(shows(h->lastframe, u"nova 7")) << "the field offers the seed";
  ASSERT_TRUE(step());
  h->SetKey(13, true);
  ASSERT_TRUE(step());
  h->SetKey(13, false);
  Ref<game> again = app.current();
  ASSERT_TRUE(again);
  // given still holds the first game, so its address cannot have been reused; a different pointer
  // proves that a new game was made, and the layouts below show that it has the same galaxy.
  EXPECT_NE(again, given);
  EXPECT_EQ(layout(*again->galaxy), layout(*given->galaxy));

  // The same text typed at a first prompt gives the same galaxy.
  ResetProgram();
  h->Type(u"Nova 7");
  h->SetKey(13, true);
  App typed;
  // The prompt takes some frames before a game exists. The limit of 20 turns a prompt that never
  // finishes into a failed check instead of an endless loop.
  for (int i = 0; i < 20 && !typed.current(); ++i) StepFrame([&typed] { return typed.Step(); });
  ASSERT_TRUE(typed.current());
  EXPECT_EQ(program().seedtext, u"nova 7");
  EXPECT_EQ(layout(*typed.current()->galaxy), layout(*given->galaxy));
}

// --records and --records SEED on a records file in a temporary data folder, local time in UTC.
class RecordsListing : public ::testing::Test {
 protected:
  static constexpr int64_t kDay = 86400000;

  // The wins go in neither by time nor by date, so a listing that merely kept the order of
  // insertion would fail. The store closes when this function returns, before the command line
  // opens the file itself. A failed ASSERT here leaves only this function, not the test that
  // called it.
  void Fill() {
    std::ostringstream messages;
    auto records = RecordStore::Open(home.file(), messages);
    ASSERT_TRUE(records) << messages.str();
    const Win wins[] = {
        {"hello", 1, 90000, kT0 + kDay, "1.0.0"},
        {"nova 7", 2, 120020, kT0 + 60000, "1.0.0"},
        {"hello", 1, 83456, kT0, "1.0.0"},
        {"hello", 1, 100000, kT0 + 2 * kDay, "1.2.0"},
        {"say \"hi\"\x1b[31m", 3, 5000, kT0, "1.2.0"},
    };
    for (const Win& w : wins) ASSERT_TRUE(records->Record(w));
  }
  // What --records printed for args, checked to be a listing: status 0, nothing on err.
  static std::string Listing(const std::vector<std::string>& args) {
    const Printed p = RunCli(args);
    EXPECT_EQ(p.status, 0) << args.back();
    EXPECT_EQ(p.err, "") << args.back();
    return p.out;
  }
  DataHome home;
};

TEST_F(RecordsListing, PrintsEverySeedFastestFirstThenTheWinsOfOne) {
  Fill();
  // Seeds are ordered by their best time, and the columns may come from different wins: hello
  // shows 83.45 s from its first win but the date of its latest, slower one. Times are cut to
  // hundredths, not rounded, so 83456 ms reads 83.45. Quotes and the escape character in a seed
  // print as visible escapes and so cannot act on the terminal.
  EXPECT_EQ(Listing({"--records"}),
            "\"say \\\"hi\\\"\\x1b[31m\"    5.00 s  1 win   last won 2025-12-06 05:46\n"
            "\"hello\"                83.45 s  3 wins  last won 2025-12-08 05:46\n"
            "\"nova 7\"              120.02 s  1 win   last won 2025-12-06 05:47\n");

  // The seed as the game takes it: lower case.
  EXPECT_EQ(Listing({"--records", "HeLLo"}),
            "100.00 s  2025-12-08 05:46  version 1.2.0\n"
            " 90.00 s  2025-12-07 05:46  version 1.0.0\n"
            " 83.45 s  2025-12-06 05:46  version 1.0.0  best\n");

  EXPECT_EQ(Listing({"--records=Nobody"}), "No wins recorded for seed \"nobody\".\n");
}

TEST_F(RecordsListing, EmptyHistoryIsOneLineAndCreatesNothing) {
  EXPECT_EQ(Listing({"--records"}), "No wins recorded yet.\n");
  EXPECT_EQ(Listing({"--records", "x"}), "No wins recorded for seed \"x\".\n");
  EXPECT_TRUE(fs::is_empty(home.dir())) << "reading never creates the file";
  std::ostringstream messages;
  // From here the file exists but has no rows, a different path from the missing file above that
  // must print the same line.
  ASSERT_TRUE(RecordStore::Open(home.file(), messages));  // a records file with no win yet
  EXPECT_EQ(Listing({"--records"}), "No wins recorded yet.\n");
}

TEST_F(RecordsListing, UnreadableFileIsReportedAndLeftAsItIs) {
  WriteBytes(home.file(), "not a database\n");
  for (auto args : {std::vector<std::string>{"--records"}, std::vector<std::string>{"--records", "x"}}) {
    Printed p = RunCli(args);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, "orbivane: --records: " + home.file().string() + " is damaged or not a records database\n");
  }
  EXPECT_EQ(Slurp(home.file()), "not a database\n");
  // Counts the entries in the folder: 1 is the bad file itself, so no renamed or backup copy was
  // made next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(home.file().parent_path()), {}), 1) << "nothing set aside";
}

TEST_F(RecordsListing, HandEditedValuesPrintSafely) {
  Fill();
  // Out-of-range numbers and control characters, as an edit by hand could leave them.
  ASSERT_TRUE(RawSql(home.file(),
                     "INSERT INTO wins (seed, seedvalue, ms, wonat, version) VALUES"
                     " ('odd', 99999999999, -5, 0, 'x'),"
                     " ('odd', 0, 99999999999, 9000000000000000000, char(10, 27) || 'y'),"
                     " ('odd', 0, 'soon', -1, '')"));
  // The time is held to the range 0 to 2147483647 ms: 99999999999 prints as 2147483.64, -5 as
  // 0.00, and the word soon also reads as 0. A date of -1 is a millisecond before 1970 and must
  // round down to 23:59 of the day before. The newline and escape in the version print as \x0a and
  // \x1b.
  EXPECT_EQ(Listing({"--records", "odd"}),
            "2147483.64 s  285200616-07-24 16:00  version \\x0a\\x1by\n"
            "      0.00 s  1970-01-01 00:00  version x\n"
            "      0.00 s  1969-12-31 23:59  version            best\n");
  const std::string all = Listing({"--records"});
  EXPECT_EQ(all.rfind("\"odd\"", 0), 0u) << all;
  EXPECT_NE(all.find(" 0.00 s  3 wins  last won 285200616-07-24 16:00\n"), std::string::npos) << all;
}

// --no-records: the games play on and no records file is made; without it, a won game leaves one.
TEST_F(CommandLineSeed, NoRecordsPlaysWithoutTouchingTheRecords) {
  // The second pass is the control: the same win without the option must leave a file, which shows
  // that the empty folder of the first pass is due to --no-records and not to a game that never
  // records.
  for (bool off : {true, false}) {
    DataHome home;
    ResetProgram();
    ASSERT_EQ(RunCli(off ? std::vector<std::string>{"--no-records"} : std::vector<std::string>{}).status,
              kKeepRunning);
    std::ostringstream messages;
    OpenRecords(messages);
    // The nearly won game is set up directly and not through the prompt, so the seed text that its
    // record will carry is filled in by hand; the listing at the end looks for it.
    program().seedtext = u"hello";
    Ref<game> g = NearlyWonGame(*h);
    ASSERT_TRUE(PlayToVictory(*g)) << off;
    ResetProgram();  // closes the records
    EXPECT_EQ(messages.str(), "");
    if (off) {
      EXPECT_TRUE(fs::is_empty(home.dir())) << "--no-records left a file";
    } else {
      EXPECT_TRUE(fs::exists(home.file()));
      EXPECT_EQ(RunCli({"--records"}).out.rfind("\"hello\"", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace orbivane::testing

namespace orbivane::testing {
namespace {

TEST(CommandLine, ReplayOptions) {
  struct Row {
    std::vector<std::string> args;
    Action action;
    const char* error;
    // --verify and --replay both put their argument in file, which is why they exclude each other.
    // It is filled in even when another action wins, as in the row where --help comes first.
    std::string file = "", exportseed = "";
    std::optional<std::string> out = std::nullopt;
  } rows[] = {
      {{"--verify", "a.replay"}, Action::Verify, "", "a.replay"},
      {{"--verify=a b.replay"}, Action::Verify, "", "a b.replay"},
      {{"--replay", "a.replay", "--scale", "2"}, Action::Watch, "", "a.replay"},
      {{"--export-replay", "Nova 7"}, Action::Export, "", "", "Nova 7"},
      {{"--export-replay", "x", "--out", "-"}, Action::Export, "", "", "x", "-"},
      {{"--help", "--verify", "a"}, Action::Help, "", "a"},
      {{"--verify"}, Action::Usage, "option --verify needs an argument"},
      {{"--out", "f"}, Action::Usage, "option --out goes with --export-replay"},
      {{"--verify", "a", "--replay", "b"}, Action::Usage, "options --verify and --replay exclude each other"},
      {{"--records", "--export-replay", "x"}, Action::Usage, "options --records and --export-replay exclude each other"},
      {{"--export-replay", "x", "--no-records"}, Action::Usage,
       "options --export-replay and --no-records exclude each other"},
  };
  for (const Row& row : rows) {
    std::string note;
    for (const std::string& a : row.args) note += "[" + a + "]";
    const CommandLine c = ParseCommandLine(row.args);
    EXPECT_EQ(c.action, row.action) << note;
    EXPECT_EQ(c.error, row.error) << note;
    if (row.action == Action::Usage) continue;
    EXPECT_EQ(c.file, row.file) << note;
    EXPECT_EQ(c.exportseed, row.exportseed) << note;
    EXPECT_EQ(c.out, row.out) << note;
  }
  EXPECT_EQ(ReplayFileName("nova 7"), "nova-7.replay");
  // Dots and slashes become dashes one for one: the leading ../ gives three dashes and the slash
  // before x one more. A seed can thus never lead the file out of the current folder, and an empty
  // seed falls back to the name replay.
  EXPECT_EQ(ReplayFileName("../etc/x"), "---etc-x.replay") << "never a path";
  EXPECT_EQ(ReplayFileName(""), "replay.replay");
}

// A won game's replay in a file of its own, and the records holding the win with it.
class ReplayFiles : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(OpenGraphics(1728, 952));
    dir = ScratchDir("orbivane-replays");
    // Plays a whole game with the scripted player, so the bytes and the time below belong to one
    // real win. PlayedWin gives null when no game started and an unfinished game when its frame
    // limit ran out, hence both checks. The game also leaves its seed value in program(), which
    // the tests below read, so they must not reset the program first.
    const Ref<game> g = PlayedWin(*h, u"Atlas2");
    ASSERT_TRUE(g && g->won);
    replay = g->replay();
    ms = g->elapsed;
    WriteBytes(dir / "atlas2.replay", replay);
  }
  void TearDown() override {
    fs::remove_all(dir);
    GameTest::TearDown();
  }
  fs::path dir;
  std::string replay;
  int32_t ms = 0;
};

TEST_F(ReplayFiles, VerifyPrintsSeedTimeAndVerdictOrOneLine) {
  const std::string file = (dir / "atlas2.replay").string();
  const Printed good = RunCli({"--verify", file});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err, "");
  const std::string time = ToUtf8(elapsedtext(ms));
  EXPECT_EQ(good.out.substr(0, good.out.find("verdict")),
            "seed: \"atlas2\" (" + std::to_string(program().seedvalue) + ")\ntime: " + time + " s (" +
                std::to_string(ms) + " ms)\n");
  EXPECT_EQ(good.out.rfind("verdict: a consistent win (", good.out.find("verdict")), good.out.find("verdict"));
  EXPECT_EQ(Lines(good.out), 3);

  std::optional<Replay> r = ReadReplay(replay, nullptr);
  ASSERT_TRUE(r);
  // The header now claims a win 10 ms earlier while the recorded input is unchanged, so playing it
  // again exposes the difference. Ten is the smallest step sure to change the printed time, which
  // shows hundredths: 83456 and 83455 would both read 83.45.
  r->header.ms -= 10;
  WriteBytes(dir / "faster.replay", WriteReplay(*r));
  WriteBytes(dir / "notes.txt", "not a replay");
  const struct {
    std::string file;
    std::string line;
  } bad[] = {
      {(dir / "faster.replay").string(), "the win comes at " + time + " s, the replay says " +
                                             ToUtf8(elapsedtext(ms - 10)) + " s"},
      {(dir / "notes.txt").string(), "not a replay file"},
      {(dir / "missing.replay").string(), "cannot be read: No such file or directory"},
      {dir.string(), "cannot be read"},
  };
  for (const auto& row : bad) {
    const Printed p = RunCli({"--verify", row.file});
    EXPECT_EQ(p.status, 1) << row.file;
    EXPECT_EQ(p.out, "") << row.file;
    EXPECT_EQ(p.err, "orbivane: " + row.file + ": " + row.line + "\n");
  }
}

TEST_F(ReplayFiles, ExportWritesTheBestWinsReplayWholeOrSaysWhyNot) {
  DataHome home;
  {
    std::ostringstream messages;
    auto records = RecordStore::Open(home.file(), messages);
    ASSERT_TRUE(records) << messages.str();
    // The slower win carries bytes that are no replay at all, so an export that picked the wrong
    // win would show at once in the comparison with replay.
    ASSERT_TRUE(records->Record({"atlas2", program().seedvalue, ms + 500, kT0, "1.0.0"}, "a slower one"));
    ASSERT_TRUE(records->Record({"atlas2", program().seedvalue, ms, kT0 + 1, "1.0.0"}, replay));
    ASSERT_TRUE(records->Record({"nova 7", 1, 5000, kT0, "0.9.0"}));  // from before replays
  }
  // The output gets a folder of its own, so that the count of one entry below can reveal a
  // temporary file left behind.
  const fs::path out = dir / "out" / "best.replay";
  fs::create_directories(out.parent_path());
  const Printed p = RunCli({"--export-replay", "ATLAS2", "--out", out.string()});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "Wrote " + out.string() + ": the replay of the best win of \"atlas2\", " +
                       ToUtf8(elapsedtext(ms)) + " s.\n");
  EXPECT_EQ(Slurp(out), replay);
  EXPECT_EQ(std::distance(fs::directory_iterator(out.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file left beside it";

  const Printed piped = RunCli({"--export-replay", "atlas2", "--out", "-"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, replay);
  // With - the replay itself goes to standard output, so the message has to move to the error
  // stream; a single extra byte among the piped ones would spoil the file.
  EXPECT_EQ(piped.err.rfind("Wrote the replay of the best win of \"atlas2\"", 0), 0u) << piped.err;

  const struct {
    std::vector<std::string> args;
    std::string line;
  } bad[] = {
      {{"--export-replay", "nova 7"}, "orbivane: --export-replay: no win of \"nova 7\" with a replay in the records\n"},
      {{"--export-replay", "x\x1b[31m"}, "orbivane: --export-replay: no win of \"x\\x1b[31m\" with a replay in the records\n"},
      {{"--export-replay", "atlas2", "--out", (dir / "no" / "such" / "folder.replay").string()},
       "orbivane: cannot write " + (dir / "no" / "such" / "folder.replay").string() + ": No such file or directory\n"},
  };
  for (const auto& row : bad) {
    const Printed q = RunCli(row.args);
    EXPECT_EQ(q.status, 1) << row.args[1];
    EXPECT_EQ(q.out, "") << row.args[1];
    EXPECT_EQ(q.err, row.line);
  }
}

TEST_F(ReplayFiles, ReplayIsCheckedBeforeAnyWindowOpens) {
  // Half of the file still begins like a replay, so it must be reported as cut off and not as some
  // other kind of file.
  WriteBytes(dir / "cut.replay", replay.substr(0, replay.size() / 2));
  const Printed cut = RunCli({"--replay", (dir / "cut.replay").string()});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "orbivane: " + (dir / "cut.replay").string() + ": the replay is cut off\n");
  EXPECT_FALSE(program().watch);

  const Printed good = RunCli({"--replay", (dir / "atlas2.replay").string()});
  EXPECT_EQ(good.status, kKeepRunning) << good.err;
  ASSERT_TRUE(program().watch);
  // What is handed on to the game is the file's content byte for byte, not its path, so nothing
  // has to be read again once the window is open.
  EXPECT_EQ(*program().watch, replay);
}

}  // namespace
}  // namespace orbivane::testing
