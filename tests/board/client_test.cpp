// The game's client of a board against a real one (with the stand-in verdicts), one that refuses,
// and none at all.
#include "boardlink/client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/board/board_fixture.h"

namespace orbivane::testing {
namespace {

constexpr int64_t kDay = 1798934400000;  // 2027-01-03 00:00 UTC

// Polls until every request is answered (at most a few seconds).
void Settle(BoardClient& c) {
  // Waits up to 500 × 10 ms, about 5 s. Running out of time is no failure here: the expectations
  // after the call have to catch a missing answer.
  for (int i = 0; i < 500 && c.waiting() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  c.Poll();
}

class BoardClientTest : public ::testing::Test {
 protected:
  BoardClientTest() {
    BoardSettings s;
    // The board's clock stands still one minute into 2027-01-03, so a win on that date's seed
    // counts as today's whenever the tests run.
    s.clock = [] { return kDay + 60000; };
    s.submitsperminute = s.readsperminute = 0;
    board = std::make_unique<TestBoard>(*store, verifier, s);
    url = "http://127.0.0.1:" + std::to_string(board->port());
  }
  std::function<void(const std::string&)> Say() {
    // The lock lets a client speak from a thread other than the test's. The callback holds this,
    // so no client may outlive the fixture; the tests keep theirs as locals.
    return [this](const std::string& line) {
      std::lock_guard lock(mutex);
      said += line;
    };
  }
  std::string Said() {
    std::lock_guard lock(mutex);
    return said;
  }

  // The order matters: store opens on db's URL, and board uses store and verifier. Destruction
  // runs backwards, so the board stops serving before the store closes, and the store closes
  // before the database is dropped.
  TestDatabase db;
  std::unique_ptr<Store> store = Store::Open(db.url(), {});
  StandInVerifier verifier;
  std::unique_ptr<TestBoard> board;
  std::string url;
  std::mutex mutex;
  std::string said;
};

TEST_F(BoardClientTest, SendsAWinAndReadsItsStandingAndTheTop) {
  // One client gets the URL with a trailing slash and the other without, and both must reach the
  // board.
  BoardClient bob(url + "/", "bob", Say());
  bob.Submit("win 2027-01-03 40000");
  Settle(bob);
  BoardClient ada(url, "ada", Say());
  ada.Submit("win 2027-01-03 50000");
  Settle(ada);
  ASSERT_TRUE(ada.standing());
  // The lower time ranks first: ada's 50000 ms comes behind bob's 40000, so rank 2 of 2.
  EXPECT_EQ(*ada.standing(), (Standing{"2027-01-03", 50000, 2, 2, true}));
  EXPECT_EQ(RankText(*ada.standing()), "2nd of 2 today");

  ada.AskTop("2027-01-03", 3);
  Settle(ada);
  ASSERT_TRUE(ada.top());
  EXPECT_EQ(*ada.top(), (Top{"2027-01-03", 2, {{1, "bob", 40000}, {2, "ada", 50000}}}));

  // Each seed is ranked by itself: ada is alone on atlas2, hence 1st of 1.
  ada.Submit("win atlas2 1000");
  Settle(ada);
  EXPECT_EQ(RankText(*ada.standing()), "1st of 1 on this galaxy");
  EXPECT_TRUE(ada.answering());
  EXPECT_EQ(Said(), "");
}

TEST_F(BoardClientTest, ARefusalIsSaidOnce) {
  BoardClient ada(url, "ada", Say());
  ada.Submit("lose atlas2 1000");
  ada.Submit("lose atlas2 2000");
  Settle(ada);
  EXPECT_FALSE(ada.standing());
  EXPECT_EQ(Said(), "orbivane: the board refused the win: not a win\n");
  BoardClient bad(url, "a\tb", Say());
  bad.Submit("win atlas2 1000");
  Settle(bad);
  EXPECT_EQ(Said(), "orbivane: the board refused the win: not a win\n"
                    "orbivane: no name for the board (the name has a control character; --name NAME gives one); wins "
                    "are not sent\n");
  // An address that answers, but with no board there: said as such.
  httplib::Server nothing;
  // A server with no routes answers 404 to any path.
  const int port = Bind(nothing, "127.0.0.1", 0);
  std::thread serving([&] { nothing.listen_after_bind(); });
  while (!nothing.is_running()) std::this_thread::yield();
  BoardClient elsewhere("http://127.0.0.1:" + std::to_string(port), "ada", Say());
  elsewhere.AskTop("atlas2", 3);
  Settle(elsewhere);
  // The thread must be joined before it is destroyed, or std::terminate ends the test program.
  nothing.stop();
  serving.join();
  EXPECT_FALSE(elsewhere.top());
  // Said() still holds the earlier clients' lines, so only the last one is compared.
  EXPECT_EQ(Said().substr(Said().rfind("orbivane:")),
            "orbivane: there is no board at http://127.0.0.1:" + std::to_string(port) + " (status 404)\n");
}

TEST_F(BoardClientTest, ABoardThatDoesNotAnswerIsSaidOnceAndNothingWaits) {
  const std::string nowhere = url;
  // Destroying the board joins its serving thread, so the port is closed before ada first
  // connects.
  board.reset();  // nothing listens there any more
  BoardClient ada(nowhere, "ada", Say());
  ada.Submit("win atlas2 1000");
  ada.AskTop("atlas2", 3);
  ada.Submit("win atlas2 2000");
  Settle(ada);
  EXPECT_EQ(ada.waiting(), 0);
  EXPECT_FALSE(ada.standing());
  EXPECT_FALSE(ada.top());
  EXPECT_FALSE(ada.answering());
  EXPECT_EQ(Said(), "orbivane: the board at " + nowhere + " does not answer (cannot connect); playing on\n");
  BoardClient garbage("ftp//x", "ada", Say());
  garbage.Submit("win atlas2 1000");
  Settle(garbage);
  EXPECT_NE(Said().find("ftp//x"), std::string::npos) << Said();
}

TEST(BoardClientText, Ordinals) {
  // The last two digits decide first: 11 to 13 and 111 take "th" despite ending in 1 to 3, while
  // 1003 ends in 03 and takes "rd".
  const std::pair<int64_t, const char*> cases[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"},
                                                   {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"},
                                                   {101, "101st"}, {111, "111th"}, {112, "112th"}, {1003, "1003rd"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(Ordinal(n), text) << n;
}

}  // namespace
}  // namespace orbivane::testing
