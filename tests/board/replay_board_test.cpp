// The board on real replays: wins recorded on the headless backend by the scripted player are kept
// at the time their re-simulation gives; forged and tampered ones are refused with the reason; one
// game is kept once however its file is dressed, and a hundred sent at once are each kept once; and
// the game itself sends its win to a board, which ranks it.
#include <gtest/gtest.h>

#include <chrono>

#include "board/replay_check.h"
#include "boardlink/client.h"
#include "boardlink/encoding.h"
#include "boardlink/json.h"
#include "game/boardplay.h"
#include "tests/board/board_fixture.h"
#include "tests/board/replays_fixture.h"

namespace orbivane::testing {
namespace {

std::string Body(const std::string& name, const std::string& replay) {
  return Json().Add("name", name).Add("replay", Base64Encode(replay)).str();
}

std::string ErrorOf(const httplib::Result& r) {
  std::string why;
  const auto o = r ? ParseAnswer(r->body, &why) : std::nullopt;
  const std::string* e = o ? StringMember(*o, "error") : nullptr;
  return e ? *e : "(none)";
}

int64_t IntOf(const httplib::Result& r, const char* name) {
  std::string why;
  const auto o = r ? ParseAnswer(r->body, &why) : std::nullopt;
  const auto it = o ? o->find(name) : JsonObject::const_iterator();
  return o && it != o->end() && std::holds_alternative<int64_t>(it->second) ? std::get<int64_t>(it->second) : -1;
}

// The recording of atlas2, made once for the tests of this process.
const RecordedWin& Atlas() {
  static const RecordedWin win = RecordWin(u"atlas2");
  return win;
}

class BoardOnReplays : public ::testing::Test {
 protected:
  void SetUp() override {
    BoardSettings s;
    s.submitsperminute = s.readsperminute = 0;
    board = std::make_unique<TestBoard>(*store, *check, s);
    client = std::make_unique<httplib::Client>(board->Client());
  }
  httplib::Result Submit(const std::string& name, const std::string& replay) {
    return client->Post("/api/wins", Body(name, replay), "application/json");
  }
  // The atlas2 recording after a change to it (the checksum made right).
  std::string Changed(const std::function<void(Replay&)>& change) {
    std::optional<Replay> r = ReadReplay(Atlas().bytes, nullptr);
    EXPECT_TRUE(r);
    change(*r);
    return WriteReplay(*r);
  }

  TestDatabase db;
  std::unique_ptr<Store> store = Store::Open(db.url(), {});
  std::unique_ptr<Verifier> check = MakeReplayCheck();
  std::unique_ptr<TestBoard> board;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(BoardOnReplays, ARecordedWinIsKeptAtItsVerifiedTime) {
  const RecordedWin& win = Atlas();
  ASSERT_GT(win.elapsed, 0);
  const auto r = Submit("ada", win.bytes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 201) << r->body;
  EXPECT_EQ(IntOf(r, "ms"), win.elapsed);
  EXPECT_EQ(IntOf(r, "rank"), 1);
  EXPECT_EQ(store->Top("atlas2", 3), (std::vector<Entry>{{1, "ada", win.elapsed, store->Top("atlas2", 1)[0].submitted}}));
  EXPECT_EQ(IntOf(client->Get("/api/version"), "replayformat"), kReplayFormat);
}

TEST_F(BoardOnReplays, ForgedAndTamperedReplaysAreRefusedWithTheirReason) {
  const std::string& real = Atlas().bytes;
  ReplayHeader h;
  h.seedtext = "atlas2";
  String seed = u"atlas2";
  h.seedvalue = seedfromtext(seed);
  h.version = "1.0.0";
  h.screenw = 1728, h.screenh = 952;
  Replay forged{h, {}};
  forged.header.won = true;
  forged.header.ms = 1000;  // a win claimed in a second, with three idle frames to show for it
  for (int i = 0; i < 3; ++i) {
    ReplayFrame f;
    f.start = f.aftertick = 30 * i;
    f.screenw = 1728, f.screenh = 952;
    forged.frames.push_back(f);
  }
  std::string cut = real.substr(0, real.size() - 9);
  std::string flipped = real;
  flipped[flipped.size() / 2] ^= 0x10;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // a part of the verifier's line
  } cases[] = {
      {"forged: a win claimed with no play", WriteReplay(forged), "no tick where one is due"},
      {"a purchase moved to another world", Changed([](Replay& r) {
         for (ReplayFrame& f : r.frames)
           if (f.bought >= 0) {
             f.bought = (f.bought + 1) % 34;
             break;
           }
       }), "the click buys"},
      {"the time claimed shortened", Changed([](Replay& r) { r.header.ms -= 1000; }), "the win comes at"},
      {"a frame removed", Changed([](Replay& r) { r.frames.erase(r.frames.begin() + static_cast<long>(r.frames.size()) / 2); }),
       "frame "},
      {"the clock hurried", Changed([](Replay& r) {
         for (std::size_t i = r.frames.size() / 2; i < r.frames.size(); ++i) r.frames[i].start -= 200, r.frames[i].aftertick -= 200;
       }), "the clock goes back"},
      {"bytes cut off", cut, "cut off"},
      {"a byte flipped", flipped, "damaged"},
      {"no replay at all", "not a replay", "not a replay file"},
  };
  for (const Case& c : cases) {
    const auto r = Submit("eve", c.bytes);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, 422) << c.what << ": " << r->body;
    EXPECT_NE(ErrorOf(r).find(c.reason), std::string::npos) << c.what << ": " << ErrorOf(r);
  }
  EXPECT_EQ(store->Wins(), 0) << "nothing refused is kept";
}

TEST_F(BoardOnReplays, OneGameIsKeptOnceHoweverItsFileIsDressed) {
  ASSERT_EQ(Submit("ada", Atlas().bytes)->status, 201);
  const std::string dressed = Changed([](Replay& r) {
    r.header.version = "9.9.9";
    r.header.scale = 3;
    r.header.starttime += 123456;  // the same game, begun at another clock
    for (ReplayFrame& f : r.frames) f.start += 123456, f.aftertick += 123456;
  });
  const auto again = Submit("ada", dressed);
  EXPECT_EQ(again->status, 200) << again->body;
  const auto other = Submit("eve", dressed);
  EXPECT_EQ(other->status, 409) << other->body;
  const auto variant = Submit("eve", Variants(Atlas().bytes, 1).at(0));
  EXPECT_EQ(variant->status, 201) << "another game, the pointer a pixel off: " << variant->body;
  EXPECT_EQ(store->Wins(), 2);
}

TEST_F(BoardOnReplays, AHundredSentAtOnceAreEachKeptOnce) {
  // Each of 100 games is sent twice at once, from 200 clients: one of each pair is kept (201), the
  // other finds it kept (200).
  const std::vector<std::string> games = Variants(Atlas().bytes, 100);
  ASSERT_EQ(games.size(), 100u);
  std::vector<std::thread> threads;
  std::atomic<int> created{0}, again{0}, other{0};
  for (int i = 0; i < 200; ++i)
    threads.emplace_back([&, i] {
      httplib::Client c = board->Client();
      const auto r = c.Post("/api/wins", Body("p" + std::to_string(i % 100), games[static_cast<std::size_t>(i % 100)]),
                            "application/json");
      (r && r->status == 201 ? created : r && r->status == 200 ? again : other)++;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(created, 100);
  EXPECT_EQ(again, 100);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(store->Wins(), 100);
  EXPECT_EQ(store->Players("atlas2"), 100);
}

TEST_F(BoardOnReplays, AScriptedWinReachesTheBoardWithItsVerifiedTimeAndRank) {
  // Someone got there first, as fast, in a game of their own (the scripted player's game is the
  // same every time: sent again, it would be refused as bob's).
  ASSERT_EQ(Submit("bob", Variants(Atlas().bytes, 1).at(0))->status, 201);
  HeadlessBackend& h = FreshGameState();
  program().boardurl = "http://127.0.0.1:" + std::to_string(board->port());
  program().boardname = "ada";
  std::ostringstream messages;
  OpenBoard(messages);
  App app(PlayScreen(u"atlas2"));
  const RecordedWin win = PlayWin(h, app);
  // The game sent the win on its own; its standing comes back while the frames go on.
  for (int i = 0; i < 500 && !program().board->standing(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    StepFrame([&app] { return app.Step(); });
  }
  ASSERT_TRUE(program().board->standing()) << messages.str();
  const Standing s = *program().board->standing();
  EXPECT_EQ(s.ms, win.elapsed);
  EXPECT_EQ(s.rank, 2) << "a tie goes to who got there first";
  EXPECT_EQ(RankText(s), "2nd of 2 on this galaxy");
  // The win card says it.
  StepFrame([&app] { return app.Step(); });
  bool shown = false;
  for (const TextRun& run : TextRuns(h.lastframe)) shown = shown || run.text == u"Board: 2nd of 2 on this galaxy";
  EXPECT_TRUE(shown) << "the rank on the win card";
  const auto top = store->Top("atlas2", 3);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[1].name, "ada");
  EXPECT_EQ(top[1].ms, win.elapsed);
  EXPECT_EQ(messages.str(), "");
  program().board.reset();
}

}  // namespace
}  // namespace orbivane::testing
