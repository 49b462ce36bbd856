// What the player hears: the game's events, their sounds and buzzes in order, the mute (S, --mute
// and the settings), the sounds themselves, and the settings they are kept in.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "backends/headless/recording_audio.h"
#include "game/settings.h"
#include "game/sounds.h"
#include "records_fixture.h"
#include "sound_fixture.h"

namespace orbivane::testing {
namespace {

// A game test with a recording audio device and settings in a folder of the test's own.
class Sound : public GameTest {
 protected:
  // The settings file is not opened here. A test can first set program().muted or make the device
  // fail, and then call Open, which is where both take effect.
  void SetUp() override {
    GameTest::SetUp();
    ResetSettings();
    audio = &InstallRecordingAudio();
    dir = ScratchDir("orbivane-settings");
  }
  // The device and the settings are program-wide, so both are dropped here, before the base
  // fixture's teardown, to keep them out of the next test.
  void TearDown() override {
    SetAudioBackend(nullptr);
    ResetSettings();
    GameTest::TearDown();
  }
  // The orbivane folder is not created by the fixture. Tests rely on that to see that nothing was
  // kept, or to put a plain file in the folder's place.
  fs::path file() const { return dir / "orbivane" / "settings.conf"; }
  // The settings come first because a mute kept in them has to be known when the sound starts.
  void Open(std::ostream& messages) {
    OpenSettings(messages, SettingsFile(file()));
    StartSound(messages);
  }

  // Points at the device installed last. A test that installs another one must assign this again,
  // or it would look at the old recording.
  RecordingAudio* audio = nullptr;
  fs::path dir;
  // Collects the lines of each Open in a test, so one check for empty at the end covers several
  // runs.
  std::ostringstream messages;
};

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a GameEvent is added.
const char* Name(GameEvent e) {
  switch (e) {
    case GameEvent::Bought: return "bought";
    case GameEvent::Refused: return "refused";
    case GameEvent::Joined: return "joined";
    case GameEvent::Won: return "won";
  }
  return "?";
}

// Joins the names with single spaces, so a whole sequence can be compared as one string. No events
// give an empty string.
std::string Names(const std::vector<GameEvent>& events) {
  std::string s;
  for (GameEvent e : events) s += std::string(s.empty() ? "" : " ") + Name(e);
  return s;
}

TEST_F(Sound, EveryEventStartsItsSoundInOrderAndBuysAndTheWinBuzz) {
  Open(messages);
  EXPECT_EQ(messages.str(), "");
  const std::vector<EventFrame> frames = PlayEveryEvent(*h);
  EXPECT_EQ(Names(Flatten(frames)), "refused bought bought joined won");
  ASSERT_EQ(audio->played.size(), 5u);
  const Ref<const orbivane::Sound> expected[] = {RefusedSound(), BoughtSound(), BoughtSound(), JoinedSound(),
                                                 WonSound()};
  // Sounds are compared by reference, not sample by sample, so each of these functions has to
  // return the same object on every call.
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(audio->played[i].sound, expected[i]) << "sound " << i;
    EXPECT_EQ(audio->played[i].volume, kSoundVolume) << "sound " << i;
  }
  // Five sounds but three buzzes: the refusal and the joining world are heard without being felt.
  EXPECT_EQ(audio->buzzes.size(), 3u) << "two buys and the win";
  // The win is seen in the frame after the world that completed it joined.
  ASSERT_EQ(frames.size(), 5u);
  // Five events in five frames means one event each, so index 3 is the join and index 4 the win.
  EXPECT_EQ(frames[4].frame, frames[3].frame + 1);
}

TEST_F(Sound, OneSoundOfEachKindAFrameInTheOrderOfTheirFirst) {
  Open(messages);
  // Joined comes first and Bought second. Their repeats add neither a sound nor a buzz, so five
  // events become two sounds and one buzz.
  PlayEvents({GameEvent::Joined, GameEvent::Bought, GameEvent::Joined, GameEvent::Joined, GameEvent::Bought});
  ASSERT_EQ(audio->played.size(), 2u);
  EXPECT_EQ(audio->played[0].sound, JoinedSound());
  EXPECT_EQ(audio->played[1].sound, BoughtSound());
  EXPECT_EQ(audio->buzzes.size(), 1u);
}

// Two worlds surrounded by the same purchase join in one tick: one event, one sound.
TEST_F(Sound, WorldsJoiningInOneTickAreOneEvent) {
  auto galaxy = std::make_shared<map>();
  std::vector<Ref<world>> w = Prism(*galaxy);
  game g(galaxy);
  for (int i : {3, 4}) w[i]->owner = g.you;  // 0, 1, 2 and 3, 4: world 5 is surrounded
  // Worlds 0 and 5 do not border each other, so neither capture depends on the other and their
  // order in the list does not matter.
  w[0]->owner = nullptr;                       // and world 0 too (1, 2, 3)
  // Called directly, without PlayEvents, because this test looks at the event list and not at the
  // device. It needs the first frame to run a tick.
  g.frame();
  EXPECT_EQ(Names(g.events), "joined");
  EXPECT_EQ(w[0]->owner, g.you);
  EXPECT_EQ(w[5]->owner, g.you);
}

TEST_F(Sound, MutedPlaysNothingAndNeverBuzzes) {
  // Set before Open, as the command line is read before the sound starts. With no settings file to
  // say otherwise, the mute stands.
  program().muted = true;  // as --mute leaves it
  Open(messages);
  EXPECT_EQ(audio->volume, 0.0f);
  EXPECT_EQ(Names(Flatten(PlayEveryEvent(*h))), "refused bought bought joined won") << "the game is the same";
  EXPECT_TRUE(audio->played.empty());
  EXPECT_TRUE(audio->buzzes.empty());
  EXPECT_FALSE(fs::exists(file())) << "--mute is for this run; it keeps nothing";
}

TEST_F(Sound, NoDeviceIsOneLineAndTheGamePlaysOn) {
  // Has to be set before Open, which is when the device is tried. The reason given here ends up at
  // the end of the message.
  audio->canopen = false;
  audio->whynot = "cannot open the audio device: none here";
  Open(messages);
  EXPECT_EQ(messages.str(), "orbivane: no sound: cannot open the audio device: none here\n");
  EXPECT_EQ(Names(Flatten(PlayEveryEvent(*h))), "refused bought bought joined won");
  EXPECT_TRUE(audio->played.empty());
  // One attempt in all: the five events that follow do not try the device again.
  EXPECT_EQ(audio->opens, 1);
  // The first line break is also the last character, so there is exactly one line.
  EXPECT_EQ(messages.str().find('\n'), messages.str().size() - 1) << "said once";
}

// The App starts the sounds of its games' frames: a click buys a world of a seed's galaxy.
TEST_F(Sound, TheAppPlaysTheSoundsOfTheGameItRuns) {
  Open(messages);
  program().firstseed = u"atlas2";
  App app;
  auto frame = [&] { StepFrame([&] { return app.Step(); }); };
  frame();
  ASSERT_TRUE(app.current());
  game& g = *app.current();
  // The view zoomed out to a quarter (discs of 16 pixels); a world for sale on the 800 x 600
  // screen, whose disc no world before it in the list covers.
  g.view->zoom = 0.25;
  // With the view at the origin, world (x, y) is drawn at (400 + x / 4, 300 + y / 4); x = 1000
  // lands on pixel 650.
  g.view->x = g.view->y = 0;
  Ref<world> target;
  std::vector<Ref<world>> earlier;
  for (const auto& w : g.galaxy->worlds) {
    // At a quarter zoom these bounds are pixels 200 to 750 across and 50 to 550 down, so the click
    // lands well inside the window.
    const bool onscreen = std::fabs(w->x) < 1400 && std::fabs(w->y) < 1000 && w->x > -800;
    const bool clear = std::none_of(earlier.begin(), earlier.end(), [&](const Ref<world>& e) {
      // 64 world units are 16 pixels at this zoom. A world that close to an earlier one could lose
      // the click to it.
      return std::hypot(e->x - w->x, e->y - w->y) <= 64;
    });
    // The first match is kept. An empty cost means not for sale, so the target must border a world
    // of the player's.
    if (!target && onscreen && clear && !w->getcost(g.you).empty()) target = w;
    // Added after the test above, so a world is not measured against itself, which would give
    // distance 0 and rule out every world.
    earlier.push_back(w);
  }
  ASSERT_TRUE(target) << "no world for sale on the screen";
  // Enough of each colour to pay whatever the target costs, since its colour and price depend on
  // the seed's galaxy.
  g.you->resource = {1000, 1000, 1000};
  h->SetMouse(400 + static_cast<int>(target->x / 4), 300 + static_cast<int>(target->y / 4));
  h->SetButton(1, true);
  frame();
  h->SetButton(1, false);
  frame();
  ASSERT_EQ(target->owner, g.you);
  ASSERT_FALSE(audio->played.empty());
  EXPECT_EQ(audio->played.back().sound, BoughtSound());
  EXPECT_EQ(audio->buzzes.size(), 1u);
}

// S switches the sound during a game, once a press; at the prompt an S is a letter of the seed.
TEST_F(Sound, SInAGameMutesAtOnceAndTheChoiceIsKeptForTheNextRun) {
  Open(messages);
  program().firstseed = u"s";
  App app;
  auto frame = [&] { StepFrame([&] { return app.Step(); }); };
  frame();
  ASSERT_TRUE(app.current());
  // This is the key's code, not a character: the game reads key state, while the prompt takes
  // typed text.
  h->SetKey('S', true);
  for (int i = 0; i < 4; ++i) frame();  // held: one switch
  // Released before the second run starts, so that the press there counts as a new one.
  h->SetKey('S', false);
  frame();
  EXPECT_TRUE(program().muted);
  EXPECT_EQ(audio->volume, 0.0f);
  EXPECT_EQ(Slurp(file()), "mute=1\n");

  // The next run starts muted, from the settings.
  ResetProgram();
  // The first device's recording is left behind; the volume checked below has to come from the new
  // start.
  audio = &InstallRecordingAudio();
  Open(messages);
  EXPECT_TRUE(program().muted);
  EXPECT_EQ(audio->volume, 0.0f);

  App next;
  program().firstseed = u"s";
  StepFrame([&] { return next.Step(); });
  h->SetKey('S', true);
  StepFrame([&] { return next.Step(); });
  EXPECT_FALSE(program().muted);
  EXPECT_EQ(audio->volume, kSoundVolume);
  EXPECT_EQ(Slurp(file()), "mute=0\n");
  EXPECT_EQ(messages.str(), "");
}

TEST_F(Sound, SAtThePromptIsTyped) {
  Open(messages);
  App app;
  // A real keyboard delivers both the key and its character, so both are sent. With no first seed
  // the App stays at the prompt, where the key must not act as the mute.
  h->SetKey('S', true);
  h->Type(u"s");
  for (int i = 0; i < 3; ++i) StepFrame([&] { return app.Step(); });
  EXPECT_FALSE(app.current());
  EXPECT_FALSE(program().muted);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Sound, AMuteThatCannotBeKeptHoldsForTheRunAndSaysSoOnce) {
  // With a plain file in the folder's place, settings.conf cannot be created and each attempt to
  // keep the mute fails.
  WriteBytes(dir / "orbivane", "a file where the folder should be");
  Open(messages);
  ToggleMute();
  ToggleMute();
  // An odd number of switches ends muted, which shows that the failed writes did not undo the
  // change in memory.
  ToggleMute();
  EXPECT_TRUE(program().muted);
  EXPECT_EQ(audio->volume, 0.0f);
  const std::string said = messages.str();
  // Searching backwards from position 0 can match just at the start, so this tests a prefix; the
  // system's own reason follows it and may vary.
  EXPECT_EQ(said.rfind("orbivane: settings are kept for this run only: ", 0), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// ---- the sounds ------------------------------------------------------------------------------------

struct Measured {
  // The peak is an absolute value; first and last keep their sign, so callers take fabs before
  // comparing them with silence.
  double seconds, peak, first, last, pitch;  // pitch: zero crossings a second, halved
};

// The sound must have at least one sample, because front() and back() are undefined on an empty
// vector. The caller asserts this first.
Measured Measure(const orbivane::Sound& s) {
  Measured m{static_cast<double>(s.samples.size()) / kAudioRate, 0, s.samples.front(), s.samples.back(), 0};
  int crossings = 0;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    m.peak = std::max(m.peak, static_cast<double>(std::fabs(s.samples[i])));
    // Zero counts as positive, so a wave that touches zero and goes back up is not a crossing. The
    // samples 0, 0.1, -0.1, 0.1 give two.
    if (i && (s.samples[i - 1] < 0) != (s.samples[i] < 0)) ++crossings;
  }
  // A full cycle crosses zero twice. A 440 Hz tone of half a second has about 440 crossings, and
  // 440 / 2 / 0.5 gives 440 again.
  m.pitch = crossings / 2.0 / m.seconds;
  return m;
}

TEST(GameSounds, ShortQuietCleanAndDistinct) {
  const std::pair<const char*, Ref<const orbivane::Sound>> sounds[] = {
      {"bought", BoughtSound()}, {"refused", RefusedSound()}, {"joined", JoinedSound()}, {"won", WonSound()}};
  std::vector<Measured> m;
  double loudest = 0;
  for (const auto& [name, s] : sounds) {
    ASSERT_TRUE(s && !s->samples.empty()) << name;
    m.push_back(Measure(*s));
    EXPECT_LE(m.back().seconds, 0.8) << name;
    EXPECT_GE(m.back().seconds, 0.1) << name;
    EXPECT_LE(m.back().peak, kSoundPeak + 1e-6) << name;
    EXPECT_GE(m.back().peak, kSoundPeak / 2) << name;
    EXPECT_LT(std::fabs(m.back().first), 1e-3) << name << ": starts at silence";
    EXPECT_LT(std::fabs(m.back().last), 1e-3) << name << ": ends at silence";
    loudest += m.back().peak;
  }
  // The sum of the peaks is the worst case, with all four reaching their loudest at the same
  // moment.
  EXPECT_LE(loudest * kSoundVolume, 0.5) << "all four at once, at the game's volume";
  for (std::size_t i = 0; i < m.size(); ++i)
    for (std::size_t j = i + 1; j < m.size(); ++j) {
      // Differences are relative to the larger value. 400 and 500 Hz give exactly 0.2, which is
      // not enough, so such a pair would have to differ in length.
      const double pitch = std::fabs(m[i].pitch - m[j].pitch) / std::max(m[i].pitch, m[j].pitch);
      const double length = std::fabs(m[i].seconds - m[j].seconds) / std::max(m[i].seconds, m[j].seconds);
      EXPECT_TRUE(pitch > 0.2 || length > 0.3) << sounds[i].first << " and " << sounds[j].first
                                                << " sound alike: pitch " << m[i].pitch << " and " << m[j].pitch;
    }
}

// ---- the settings ------------------------------------------------------------------------------------

TEST(SettingsFormat, ReadsKeyValueLinesAndKeepsEverythingElse) {
  const std::string text =
      "# Orbivane\n"
      "mute = 1\n"
      "\n"
      "board.url=http://example.org/a=b\r\n"
      "not a setting\n"
      "bad key=1\n"
      "mute=0\n"
      "player.name=  Ada Lovelace  \n"
      "empty=\n";
  Settings s = Settings::Parse(text);
  EXPECT_EQ(s.Text(), text) << "read and written, nothing changes";
  EXPECT_EQ(s.Get("mute"), "0") << "the last line counts";
  EXPECT_EQ(s.Get("board.url"), "http://example.org/a=b") << "the first = splits, a CR is no part of it";
  EXPECT_EQ(s.Get("player.name"), "Ada Lovelace");
  EXPECT_EQ(s.Get("empty"), "");
  EXPECT_EQ(s.Get("bad key"), std::nullopt);
  EXPECT_EQ(s.Get("Orbivane"), std::nullopt);
  EXPECT_EQ(s.Get("missing"), std::nullopt);

  ASSERT_TRUE(s.Set("mute", "1"));
  ASSERT_TRUE(s.Set("new-key_2", "x y"));
  // Set rewrites the last mute line, the one Get reads, and leaves the earlier one alone. A new
  // key goes at the end, and the CR of the url line survives.
  EXPECT_EQ(s.Text(),
            "# Orbivane\nmute = 1\n\nboard.url=http://example.org/a=b\r\nnot a setting\nbad key=1\nmute=1\n"
            "player.name=  Ada Lovelace  \nempty=\nnew-key_2=x y\n");
  EXPECT_EQ(Settings::Parse("no line end=at the end").Text(), "no line end=at the end\n");
}

TEST(SettingsFormat, RefusesWhatALineCannotHold) {
  Settings s;
  // Padded values are refused because reading trims them, so they would come back changed. Keys
  // must be ASCII, while values may hold other letters, as the check mark below shows.
  const std::pair<std::string, std::string> refused[] = {
      {"", "1"},          {"a b", "1"},          {"a=b", "1"}, {"#a", "1"},
      {"k", "two\nlines"}, {"k", "tab\there"},  {"k", " padded"}, {"k", "padded "},
      {std::string(65, 'k'), "1"}, {"k", std::string(1025, 'v')}, {"ключ", "1"},
  };
  for (const auto& [key, value] : refused) EXPECT_FALSE(s.Set(key, value)) << "[" << key << "]=[" << value << "]";
  EXPECT_EQ(s.Text(), "");
  // Exactly at the limits: 64 bytes of key and 1024 of value are accepted, one more of either is
  // refused above.
  EXPECT_TRUE(s.Set(std::string(64, 'k'), std::string(1024, 'v')));
  EXPECT_TRUE(s.Set("k", "unicode ✓ stays"));
  EXPECT_EQ(Settings::Parse(s.Text()).Get("k"), "unicode ✓ stays");
}

TEST(SettingsPlace, FollowsXdgConfigHome) {
  ScopedEnv home("HOME", "/home/ada");
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(SettingsPath(), fs::path("/cfg/orbivane/settings.conf"));
  }
  // Unset, empty and relative all fall back to .config under HOME; the XDG rules count a relative
  // path as invalid.
  for (const std::optional<std::string>& xdg : {std::optional<std::string>(), std::optional<std::string>(""),
                                               std::optional<std::string>("relative/cfg")}) {
    ScopedEnv unset("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(SettingsPath(), fs::path("/home/ada/.config/orbivane/settings.conf")) << xdg.value_or("(unset)");
  }
}

class SettingsStorage : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
  void TearDown() override { ResetSettings(); }
  fs::path dir = ScratchDir("orbivane-settings");
  // Two folders below the scratch folder do not exist yet, so the first write has to create the
  // whole chain.
  fs::path file = dir / "deep" / "orbivane" / "settings.conf";
  std::ostringstream messages;
};

TEST_F(SettingsStorage, AMissingFileIsNoSettingsAndTheFirstChangeMakesIt) {
  OpenSettings(messages, SettingsFile(file));
  EXPECT_EQ(Setting("mute"), std::nullopt);
  EXPECT_FALSE(fs::exists(file)) << "reading creates nothing";
  ASSERT_TRUE(KeepSetting("mute", "1", messages));
  EXPECT_EQ(Slurp(file), "mute=1\n");
  EXPECT_EQ(Setting("mute"), "1");
  // A value that a line cannot hold is turned down without a message, and the file keeps its last
  // good content.
  EXPECT_FALSE(KeepSetting("mute", "a\nb", messages));
  EXPECT_EQ(Slurp(file), "mute=1\n");
  EXPECT_EQ(messages.str(), "");
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(file.parent_path())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"settings.conf"}) << "no temporary file left";

  // Forgets the values in memory, so the 1 read below can come from nowhere but the file.
  ResetSettings();
  OpenSettings(messages, SettingsFile(file));
  EXPECT_EQ(Setting("mute"), "1");
}

TEST_F(SettingsStorage, AFileTooLargeOrUnreadableIsNeverWrittenOver) {
  // Seven bytes over the limit, because the mute line is added to a full kMaxSettingsBytes of
  // filler.
  const std::string large = "mute=1\n" + std::string(kMaxSettingsBytes, '#');
  WriteBytes(file, large);
  OpenSettings(messages, SettingsFile(file));
  EXPECT_EQ(Setting("mute"), std::nullopt);
  EXPECT_FALSE(KeepSetting("mute", "0", messages));
  // False from KeepSetting means not written, yet the new value is in force until the program
  // ends.
  EXPECT_EQ(Setting("mute"), "0") << "kept for the run";
  EXPECT_EQ(Slurp(file), large);
  EXPECT_EQ(messages.str(), "orbivane: settings are kept for this run only: " + file.string() +
                                " is larger than 64 KiB\n");

  fs::remove(file);
  fs::create_directories(file);  // a folder where the file should be
  std::ostringstream again;
  OpenSettings(again, SettingsFile(file));
  EXPECT_EQ(again.str(), "orbivane: settings are kept for this run only: cannot read " + file.string() + "\n");
  EXPECT_FALSE(KeepSetting("mute", "0", again));
  EXPECT_TRUE(fs::is_directory(file));

  // Before OpenSettings there are none, and nothing is kept.
  ResetSettings();
  // Unlike the failed writes above, a change made before OpenSettings is not even remembered for
  // the run.
  EXPECT_FALSE(KeepSetting("mute", "1", again));
  EXPECT_EQ(Setting("mute"), std::nullopt);
}

TEST_F(SettingsStorage, AFileOfExactlyTheLimitIsRead) {
  std::string text = "mute=1\n";
  // The filler leaves room for the 7 bytes before it and the line break after it: 7 + 65528 + 1 =
  // 65536, the 64 KiB limit itself.
  text += std::string(kMaxSettingsBytes - text.size() - 1, '#') + "\n";
  WriteBytes(file, text);
  OpenSettings(messages, SettingsFile(file));
  EXPECT_EQ(Setting("mute"), "1");
  EXPECT_EQ(messages.str(), "");
}

}  // namespace
}  // namespace orbivane::testing
