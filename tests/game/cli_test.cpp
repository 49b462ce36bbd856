// The game's command line: parsing, what it prints, the seed checks against the prompt, and a seed
// given on the command line playing the first game.
#include <sstream>

#include "game/cli.h"
#include "game_fixture.h"
#include "widgets/textfield.h"

namespace orbivane::testing {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ParsesOptionsAndRefusesTheRest) {
  struct Row {
    std::vector<std::string> args;
    Action action;
    std::optional<std::string> seed;
    const char* error;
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
  };
  for (const Row& row : rows) {
    std::string note;
    for (const std::string& a : row.args) note += "[" + a + "]";
    CommandLine c = ParseCommandLine(row.args);
    EXPECT_EQ(c.action, row.action) << note;
    EXPECT_EQ(c.error, row.error) << note;
    if (row.action != Action::Usage) {
      EXPECT_EQ(c.seed, row.seed) << note;
    }
  }
}

// What the command line prints, where, and the exit status.
struct Printed {
  int status;
  std::string out, err;
};

Printed RunCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunCommandLine(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  Printed help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: orbivane [OPTION]...\n", 0), 0u) << help.out;
  for (const char* option : {"  --seed TEXT ", "  --help ", "  --version "})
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
    ASSERT_NE(eol, std::string::npos) << args[0];
    EXPECT_EQ(p.err.substr(0, eol), "orbivane: " + ParseCommandLine(args).error);
    EXPECT_EQ(p.err.substr(eol + 1), HelpText());
  }
}

class CommandLineSeed : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetTextFieldModule();
  }
  // The text the prompt keeps when text is typed into it, then Enter.
  String TypedAtThePrompt(const String& text) {
    h->Type(text);
    h->SetKey(13, true);
    String kept = askseed(u"");
    h->SetKey(13, false);
    return kept;
  }
};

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
      EXPECT_EQ(program().firstseed, FromUtf8(row.seed)) << row.seed;
    } else {
      EXPECT_EQ(p.status, 2) << row.seed;
      EXPECT_EQ(p.err.rfind(std::string("orbivane: --seed: ") + row.refusal, 0), 0u) << p.err;
      EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << "one line: " << p.err;
      EXPECT_FALSE(program().firstseed.has_value()) << row.seed;
    }
  }
}

TEST_F(CommandLineSeed, TakesExactlyWhatTheFieldHolds) {
  // A word too wide for the field, and words that wrap at a space: the prompt keeps the first line.
  for (const String& text : {String(40, u'w'), String(u"alpha beta gamma delta epsilon")}) {
    const String kept = TypedAtThePrompt(text);
    ASSERT_LT(kept.size(), text.size()) << ToUtf8(text);
    EXPECT_EQ(SeedRefusal(kept), "") << ToUtf8(kept);
    EXPECT_EQ(SeedRefusal(text), "longer than the seed prompt holds (it keeps \"" + ToUtf8(kept) + "\")");
    // Upper case is measured too, as typed, and lower case as the next prompt shows it.
    EXPECT_NE(SeedRefusal(LowerCase(text)), "");
  }
}

TEST_F(CommandLineSeed, PlaysTheFirstGameWithoutThePromptThenEscapeShowsIt) {
  auto layout = [](const map& m) {
    std::vector<std::tuple<double, double, int32_t>> out;
    for (auto& w : m.worlds) out.emplace_back(w->x, w->y, w->color);
    return out;
  };
  ASSERT_EQ(RunCli({"--seed", "Nova 7"}).status, kKeepRunning);
  // The prompt would flip a frame, and this ends the program at the first one.
  h->on_frame = [](HeadlessBackend& b) { b.RequestClose(); };
  Ref<game> given = NewGame();
  EXPECT_EQ(h->frames, 0);
  EXPECT_EQ(program().seedtext, u"nova 7");
  EXPECT_FALSE(program().firstseed.has_value()) << "taken by the first game only";
  h->on_frame = nullptr;

  // Escape: the next game starts at the prompt, showing the seed; Enter there replays the galaxy.
  h->SetKey(27, true);
  while (!given->frame()) {
  }
  h->SetKey(27, false);
  h->keep_frames = true;
  h->frames_drawn.clear();
  h->on_frame = [start = h->frames](HeadlessBackend& b) {
    if (b.frames == start + 2) b.SetKey(13, true);
  };
  Ref<game> again = NewGame();
  ASSERT_FALSE(h->frames_drawn.empty()) << "the prompt ran";
  std::vector<TextRun> runs = TextRuns(h->frames_drawn.back());
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().text, u"nova 7") << "the field, drawn after the caption";
  EXPECT_EQ(layout(*again->galaxy), layout(*given->galaxy));

  // The same text typed at a first prompt gives the same galaxy.
  ResetProgram();
  h->on_frame = nullptr;
  h->Type(u"Nova 7");
  h->SetKey(13, true);
  Ref<game> typed = NewGame();
  EXPECT_EQ(program().seedtext, u"nova 7");
  EXPECT_EQ(layout(*typed->galaxy), layout(*given->galaxy));
}

}  // namespace
}  // namespace orbivane::testing
