// Replays: the file format (every field read back as written, every bad file refused with its
// line), a scripted game recorded on the headless backend, verified, and played back frame for
// frame, and tampered replays refused where they part from the rules.
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <thread>

#include "autoplay.h"
#include "game/replay.h"
#include "game/gamescreen.h"
#include "game/replay_check.h"
#include "game_fixture.h"

namespace orbivane::testing {
namespace {

constexpr int kW = 1728, kH = 952;  // a desktop's logical screen: 1920 x 1080 less 192 x 128

// FNV-1a over a frame's drawing list: each command's kind, place, state and glyph.
uint64_t Hash(const DrawList& list) {
  uint64_t h = 1469598103934665603u;
  auto mix = [&h](const void* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211u;
  };
  for (const DrawCommand& c : list) {
    const float f[] = {c.x, c.y, c.w, c.h, c.state.alpha, c.state.linewidth};
    const int i[] = {static_cast<int>(c.kind), c.lastpixel, c.frame, c.image != nullptr, c.state.r, c.state.g, c.state.b};
    mix(f, sizeof f);
    mix(i, sizeof i);
  }
  return h;
}

// Header fields that pass every check, for files built by hand.
ReplayHeader Header() {
  ReplayHeader h;
  h.seedtext = "atlas2";
  String seed = u"atlas2";
  h.seedvalue = seedfromtext(seed);
  h.version = "1.0.0";
  h.screenw = kW, h.screenh = kH;
  h.scale = 2;
  h.starttime = -5000;
  return h;
}

// The file with its checksum made right again after a change by hand.
std::string Sealed(std::string bytes) {
  const uint32_t crc = Crc32(std::string_view(bytes).substr(0, bytes.size() - 4));
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
  return bytes;
}

// Where fields lie in a file of Header(): the scale, the frame count, the frame data's length.
constexpr std::size_t kScaleAt = 27, kFramesAt = 32, kLengthAt = 41;

std::string Le32(uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return out;
}

// A file of Header() with frames frames whose data is the bytes given.
std::string Raw(uint32_t frames, const std::string& data) {
  const std::string empty = WriteReplay(Replay{Header(), {}});
  return Sealed(empty.substr(0, kFramesAt) + Le32(frames) + empty.substr(kFramesAt + 4, kLengthAt - kFramesAt - 4) +
                Le32(static_cast<uint32_t>(data.size())) + data + "CRC!");
}

// ---- the format -----------------------------------------------------------------------------------

TEST(ReplayFormat, EveryFieldReadsBackAsWritten) {
  Replay r{Header(), {}};
  r.header.won = true;
  r.header.ms = 83456;
  auto frame = [](int32_t start) {
    ReplayFrame f;
    f.start = f.aftertick = start;
    f.screenw = kW, f.screenh = kH;
    return f;
  };
  int32_t t = -4990;
  for (int i = 0; i < 40; ++i) r.frames.push_back(frame(t += 30 + i % 3));  // idle, a jittery clock
  ReplayFrame f = frame(t += 31);
  f.ticked = true, f.aftertick = t + 7;  // a tick that took 7 ms
  f.mousex = -40, f.mousey = 2000000000;  // dragged off the window, and far
  f.held = 5, f.hit = 4, f.released = 2, f.wheel = -3, f.keys = 7, f.marks = true, f.bought = 35;
  r.frames.push_back(f);
  f = frame(2147483600);  // the clock wraps around between these two frames
  f.screenw = 390, f.screenh = 65535, f.mousex = 12, f.bought = 65534;
  r.frames.push_back(f);
  f = frame(-2147483600);
  f.screenw = 390, f.screenh = 65535, f.mousex = 5, f.mousey = -7, f.wheel = 2147483647, f.keys = 1;
  f.home = true, f.layout = true, f.covered = {{0, 0, 180, 92}, {-0.5f, 65515, 180.25f, 20}};
  r.frames.push_back(f);
  f.home = false, f.covered = {};  // laid out with nothing covered
  r.frames.push_back(f);
  f.layout = false;
  f.start = f.aftertick = f.start + 1, f.wheel = std::numeric_limits<int32_t>::min();
  r.frames.push_back(f);

  const std::string bytes = WriteReplay(r);
  std::string why;
  std::optional<Replay> back = ReadReplay(bytes, &why);
  ASSERT_TRUE(back) << why;
  r.header.frames = static_cast<uint32_t>(r.frames.size());
  EXPECT_EQ(back->header, r.header);
  ASSERT_EQ(back->frames.size(), r.frames.size());
  for (std::size_t i = 0; i < r.frames.size(); ++i) EXPECT_EQ(back->frames[i], r.frames[i]) << "frame " << i;
  EXPECT_EQ(WriteReplay(*back), bytes) << "written again, the same bytes";
}

TEST(ReplayFormat, AnIdleFrameTakesFourBits) {
  Replay r{Header(), {}};
  const std::size_t empty = WriteReplay(r).size();
  for (int i = 0; i < 1000; ++i) {
    ReplayFrame f;
    f.start = f.aftertick = r.header.starttime + 30 * (i + 1);
    f.screenw = kW, f.screenh = kH;
    r.frames.push_back(f);
  }
  EXPECT_LE(WriteReplay(r).size(), empty + 1000 * 4 / 8 + 2);
}

TEST(ReplayFormat, BadFilesAreRefusedWithTheirLine) {
  Replay r{Header(), {}};
  ReplayFrame f;
  f.start = f.aftertick = r.header.starttime + 10;
  f.screenw = kW, f.screenh = kH;
  r.frames = {f, f};
  r.frames[0].ticked = true;
  r.frames[1].start = r.frames[1].aftertick = f.start + 30;
  const std::string good = WriteReplay(r);
  ASSERT_TRUE(ReadReplay(good, nullptr));

  auto with = [&](std::size_t at, std::string bytes) {
    std::string out = good;
    out.replace(at, bytes.size(), bytes);
    return out;
  };
  std::string upper = with(7, "Atlas2");
  std::string noscale = with(kScaleAt, std::string(1, '\0'));
  std::string frames = with(kFramesAt, Le32(64));  // 64 frames in 4 bytes
  std::string padded = good;
  padded[good.size() - 5] = static_cast<char>(padded[good.size() - 5] | 0x80);
  std::string damaged = good;
  damaged[good.size() - 6] ^= 0x10;
  const struct {
    const char* what;
    std::string bytes;
    const char* line;
  } rows[] = {
      {"nothing", "", "not a replay file"},
      {"another file", "\x89PNG\r\n\x1a\n", "not a replay file"},
      {"a newer format", with(4, std::string("\x02\0", 2)), "a replay of format 2, which is newer than this program reads (1)"},
      {"format 515", with(4, std::string("\x03\x02", 2)), "a replay of format 515, which is newer than this program reads (1)"},
      {"the last byte cut off", good.substr(0, good.size() - 1), "the replay is cut off"},
      {"cut inside the header", good.substr(0, 9), "the replay is cut off"},
      {"a byte after its end", good + "x", "the replay is damaged: bytes follow its end"},
      {"a bit flipped", damaged, "the replay is damaged: its checksum does not match"},
      {"a seed in upper case", Sealed(upper), "the replay is damaged: its header holds a value out of range"},
      {"scale 0", Sealed(noscale), "the replay is damaged: its header holds a value out of range"},
      {"more frames than bits", Sealed(frames), "the replay is damaged: it holds fewer frames than it says"},
      {"a code longer than 32 bits", Raw(1, std::string("\x01\0\0\0\0", 5)), "the replay is damaged: frame 1 cannot be read"},
      // A tick in frame 1; frame 2's pointer moves, by bits that are not there.
      {"a frame's bits run out", Raw(2, "\x86"), "the replay is damaged: frame 2 cannot be read"},
      {"bits after the last frame", Sealed(padded), "the replay is damaged: data follows its last frame"},
  };
  for (const auto& row : rows) {
    std::string why;
    EXPECT_FALSE(ReadReplay(row.bytes, &why)) << row.what;
    EXPECT_EQ(why, row.line) << row.what;
    EXPECT_EQ(VerifyReplay(row.bytes).reason, row.line) << row.what;
  }
}

// Every file cut short, at any byte, is refused: none reads past what it was given.
TEST(ReplayFormat, EveryCutIsRefused) {
  Replay r{Header(), {}};
  for (int i = 0; i < 30; ++i) {
    ReplayFrame f;
    f.start = f.aftertick = r.header.starttime + 30 * (i + 1) + i % 4;
    f.mousex = i * i, f.mousey = -i;
    f.screenw = kW, f.screenh = kH, f.held = i & 1, f.hit = i & 1;
    r.frames.push_back(f);
  }
  const std::string good = WriteReplay(r);
  for (std::size_t n = 0; n < good.size(); ++n) {
    // A copy of just the kept bytes, so that a read past them is a read out of bounds.
    const std::unique_ptr<char[]> cut(new char[n + 1]);
    std::memcpy(cut.get(), good.data(), n);
    std::string why;
    EXPECT_FALSE(ReadReplay(std::string_view(cut.get(), n), &why)) << n;
    EXPECT_EQ(why, n < 4 ? "not a replay file" : "the replay is cut off") << n;
  }
}

// A replay that a player of this release keeps must verify in every later one, at its time.
TEST(ReplayFormat, AGameRecordedOnTheDesktopStillVerifies) {
  std::ifstream in(std::string(ORBIVANE_REPLAYS_DIR) + "/atlas2-desktop.replay", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  const ReplayVerdict v = VerifyReplay(bytes);
  EXPECT_TRUE(v.won) << v.reason;
  EXPECT_EQ(v.seedtext, "atlas2");
  EXPECT_EQ(v.ms, 96490);
  EXPECT_EQ(v.frames, 3191);
}

// ---- a recorded game --------------------------------------------------------------------------------

// The scripted player's won game on a real galaxy, as recorded, with the drawing of every frame.
struct Recorded {
  std::string bytes;
  int32_t elapsed = 0;
  std::vector<uint64_t> hashes;  // each frame shown, the victory's included
};

class Replays : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(OpenGraphics(kW, kH));
  }

  // Plays seed to its win with a clock that runs 0 to 4 ms late at some frames, as a busy machine's
  // does; the replay is the game's own recording.
  Recorded Record(const String& seed) {
    Recorded out;
    uint32_t noise = 12345;
    h->onpump = [&noise](HeadlessBackend& b) {
      noise = noise * 1103515245u + 12345u;
      b.clock += static_cast<int32_t>((noise >> 16) % 5);
    };
    h->onframe = [&out](HeadlessBackend& b) { out.hashes.push_back(Hash(b.lastframe)); };
    App app(PlayScreen(seed));  // as the program plays it: laid out on its screen, the display covering
    EXPECT_TRUE(StepFrame([&app] { return app.Step(); }));
    const Ref<game> g = app.current();
    Autoplay bot(*h, *g);
    EXPECT_TRUE(bot.PlayToWin(20000, [&app] { return app.Step(); }));
    h->onpump = nullptr;
    h->onframe = nullptr;
    out.bytes = g->replay();
    out.elapsed = g->elapsed;
    // The test goes on as on a new screen: the drawing state the game left does not carry over.
    h = &InstallHeadless();
    EXPECT_TRUE(OpenGraphics(kW, kH));
    ResetMouse();
    return out;
  }

  // The recording of "atlas2", made once for every test here.
  const Recorded& Atlas() {
    static const Recorded recorded = Record(u"atlas2");
    return recorded;
  }

  // The verdict on the recording after a change to its frames (the checksum made right).
  ReplayVerdict Tampered(const std::function<void(Replay&)>& change) {
    std::optional<Replay> r = ReadReplay(Atlas().bytes, nullptr);
    EXPECT_TRUE(r);
    if (!r) return {};
    change(*r);
    return VerifyReplay(WriteReplay(*r));
  }
};

TEST_F(Replays, ARecordedWinVerifiesAtItsTime) {
  const Recorded& rec = Atlas();
  const ReplayVerdict v = VerifyReplay(rec.bytes);
  EXPECT_TRUE(v.won) << v.reason;
  EXPECT_EQ(v.reason, "");
  EXPECT_EQ(v.ms, rec.elapsed);
  EXPECT_EQ(v.seedtext, "atlas2");
  EXPECT_EQ(v.version, ORBIVANE_PROJECT_VERSION);
  EXPECT_EQ(v.frames, static_cast<int64_t>(rec.hashes.size()) - 1) << "every frame up to the victory's";
  const std::optional<Replay> r = ReadReplay(rec.bytes, nullptr);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->frames[0].layout && r->frames[0].covered == HudPanels()) << "laid out with the display covering";
  EXPECT_GT(rec.elapsed, 60000);
  EXPECT_LT(rec.bytes.size(), 4096u) << "a game of " << rec.elapsed / 1000 << " s";
}

TEST_F(Replays, PlayedBackItDrawsTheSameFramesAndStopsTheClockAtTheSameTime) {
  const Recorded& rec = Atlas();
  ReplayRun run;
  ASSERT_TRUE(run.Open(rec.bytes)) << run.error();
  std::vector<uint64_t> shown;
  h->onframe = [&shown](HeadlessBackend& b) { shown.push_back(Hash(b.lastframe)); };
  while (StepFrame([&run] { return run.Next(true); })) {
  }
  ASSERT_TRUE(run.done()) << run.error();
  ASSERT_EQ(shown.size() + 1, rec.hashes.size());
  for (std::size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], rec.hashes[i]) << "frame " << i + 1;
  EXPECT_FALSE(run.playing()->won);
  // The frame after the last one sees the win, as the game's did, and shows it as it did.
  EXPECT_TRUE(StepFrame([&run] { return run.Victory(true); }));
  EXPECT_EQ(shown.back(), rec.hashes.back());
  EXPECT_TRUE(run.playing()->won);
  EXPECT_EQ(run.playing()->elapsed, rec.elapsed);
}

#ifndef __EMSCRIPTEN__  // the browser's tests have no threads
TEST_F(Replays, ChecksRunOnSeveralThreadsAtOnce) {
  const Recorded& rec = Atlas();
  std::vector<ReplayVerdict> verdicts(4);
  std::vector<std::thread> threads;
  for (auto& v : verdicts) threads.emplace_back([&v, &rec] { v = VerifyReplay(rec.bytes); });
  for (auto& t : threads) t.join();
  for (const ReplayVerdict& v : verdicts) {
    EXPECT_TRUE(v.won) << v.reason;
    EXPECT_EQ(v.ms, rec.elapsed);
  }
}
#endif

// Index of the first frame that matches.
std::size_t FirstFrame(const Replay& r, const std::function<bool(const ReplayFrame&)>& which, std::size_t from = 0) {
  for (std::size_t i = from; i < r.frames.size(); ++i)
    if (which(r.frames[i])) return i;
  ADD_FAILURE() << "no such frame";
  return 0;
}

bool Buys(const ReplayFrame& f) { return f.bought >= 0; }

std::string FrameLine(std::size_t index, const std::string& what) {
  return "frame " + std::to_string(index + 1) + ": " + what;
}

TEST_F(Replays, TamperedReplaysAreRefusedWithTheirLine) {
  const std::optional<Replay> r = ReadReplay(Atlas().bytes, nullptr);
  ASSERT_TRUE(r);
  const std::size_t buy = FirstFrame(*r, Buys);
  const std::size_t tick = FirstFrame(*r, [](const ReplayFrame& f) { return f.ticked; }, 100);
  const std::string first = "world " + std::to_string(r->frames[buy].bought + 1);
  const struct {
    const char* what;
    std::function<void(Replay&)> change;
    std::string line;
  } rows[] = {
      {"a click moved", [&](Replay& t) { t.frames[buy].mousey += 5000; },
       FrameLine(buy, "the replay buys " + first + ", but the click is not on it")},
      {"a purchase before its price was paid",
       [&](Replay& t) {
         ReplayFrame& early = t.frames[20];
         early.mousex = t.frames[buy].mousex, early.mousey = t.frames[buy].mousey;
         early.released = 1, early.bought = t.frames[buy].bought;
       },
       FrameLine(20, "the replay buys " + first + ", which the rules refuse then")},
      {"a purchase left out", [&](Replay& t) { t.frames[buy].bought = -1; },
       FrameLine(buy, "the click buys " + first + ", which the replay does not say")},
      {"a frame's clock shortened by 10 ms", [&](Replay& t) { t.frames[200].start -= 10, t.frames[200].aftertick -= 10; },
       FrameLine(200, "only " + std::to_string(r->frames[200].start - 10 - r->frames[199].start) +
                          " ms after the frame before (frames are at least 30 ms apart)")},
      {"a clock going back", [&](Replay& t) { t.frames[300].start = t.frames[299].start - 1; },
       FrameLine(300, "the clock goes back")},
      {"a tick's frame removed", [&](Replay& t) { t.frames.erase(t.frames.begin() + static_cast<std::ptrdiff_t>(tick)); },
       FrameLine(tick, "no tick where one is due")},
      {"a tick made up", [&](Replay& t) { t.frames[tick + 1].ticked = true; },
       FrameLine(tick + 1, "a tick where none is due")},
      {"the time shortened", [&](Replay& t) { t.header.ms -= 1000; },
       "the win comes at " + ToUtf8(elapsedtext(Atlas().elapsed)) + " s, the replay says " +
           ToUtf8(elapsedtext(Atlas().elapsed - 1000)) + " s"},
      {"frames after the win",
       [&](Replay& t) {
         ReplayFrame more = t.frames.back();
         more.start = more.aftertick = more.start + 30;
         more.ticked = false, more.bought = -1;
         t.frames.push_back(more);
       },
       FrameLine(r->frames.size(), "the game was won before it")},
      {"the last frames cut off", [&](Replay& t) { t.frames.resize(t.frames.size() - 40); }, "the replay ends before the win"},
      {"no win said", [&](Replay& t) { t.header.won = false, t.header.ms = 0; }, "the replay wins but does not say so"},
      {"another seed value", [&](Replay& t) { t.header.seedvalue += 1; },
       "the seed value " + std::to_string(r->header.seedvalue + 1) + " is not that of the seed \"atlas2\""},
  };
  for (const auto& row : rows) {
    const ReplayVerdict v = Tampered(row.change);
    EXPECT_FALSE(v.won) << row.what;
    EXPECT_EQ(v.reason, row.line) << row.what;
  }
  // Another galaxy under the same clicks parts from them at the first purchase at the latest.
  const ReplayVerdict other = Tampered([](Replay& t) {
    t.header.seedtext = "atlas3";
    String seed = u"atlas3";
    t.header.seedvalue = seedfromtext(seed);
  });
  EXPECT_FALSE(other.won);
  EXPECT_EQ(other.reason.rfind("frame ", 0), 0u) << other.reason;
}

TEST_F(Replays, AGameLeftWithEscapeIsNoWinAndALongOneIsRefusedUnplayed) {
  Ref<game> g = StartGame(u"atlas2");
  Autoplay bot(*h, *g);
  bot.PlayToWin(400);
  ASSERT_FALSE(g->won);
  const ReplayVerdict v = VerifyReplay(g->replay());
  EXPECT_FALSE(v.won);
  EXPECT_EQ(v.reason, "the game was not won");
  EXPECT_EQ(v.frames, 400);

  const ReplayVerdict longer = VerifyReplay(Atlas().bytes, 1000);
  EXPECT_EQ(longer.reason, "the replay has " + std::to_string(VerifyReplay(Atlas().bytes).frames) +
                               " frames, more than the 1000 checked");
  EXPECT_EQ(longer.frames, 0);
}

}  // namespace
}  // namespace orbivane::testing
