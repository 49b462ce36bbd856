// The game against a shared board: the seed prompt shows today's three fastest, and a board that
// does not answer, or answers nothing at all, holds up no frame.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "boardlink/client.h"
#include "boardlink/names.h"
#include "game/boardplay.h"
#include "tests/board/board_fixture.h"
#include "tests/game/game_fixture.h"
#include "widgets/textfield.h"

namespace orbivane::testing {
namespace {

int64_t UtcNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The texts a frame drew below the best line (today's lines), top to bottom.
std::vector<String> TodayShown(const DrawList& frame) {
  std::vector<String> shown;
  for (const TextRun& run : TextRuns(frame))
    if (run.y >= 396) shown.push_back(run.text);  // under today's line and the hint: H / 2 + 96 on
  return shown;
}

class GameWithBoard : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetTextFieldModule();
    h->keepframes = true;
  }
  void TearDown() override {
    program().board.reset();
    GameTest::TearDown();
  }
  std::ostringstream messages;
};

TEST_F(GameWithBoard, ThePromptShowsTodaysThreeFastest) {
  TestDatabase db;
  auto store = Store::Open(db.url(), {});
  const std::string today = DailySeed(UtcNow());
  const std::pair<const char*, int32_t> wins[] = {{"cy", 70000}, {"bob", 40000}, {"dee", 90000}, {"ada", 50000}};
  int n = 0;
  for (const auto& [name, ms] : wins)
    store->Keep({"d" + std::to_string(n++), today, 1, name, ms, ms / 30, "test", UtcNow(), "r"});
  store->Keep({"other", "atlas2", 1, "eve", 1000, 33, "test", UtcNow(), "r"});
  StandInVerifier verifier;
  TestBoard board(*store, verifier, {});
  program().boardurl = "http://127.0.0.1:" + std::to_string(board.port());
  program().boardname = "ada";
  OpenBoard(messages);
  ASSERT_TRUE(program().board) << messages.str();

  seedprompt prompt(u"");
  std::vector<String> shown;
  for (int i = 0; i < 300 && shown.empty(); ++i) {
    StepFrame([&] {
      PollBoard();
      prompt.RunFrame();
      return true;
    });
    shown = TodayShown(h->framesdrawn.back());
    if (shown.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(shown, (std::vector<String>{u"Today on the board:", u"1st bob 40.00 s",
                                        u"2nd ada 50.00 s", u"3rd cy 70.00 s"}));
  EXPECT_EQ(messages.str(), "");
}

// A listening socket that never accepts: a board that takes the request and never answers.
class SilentBoard {
 public:
  SilentBoard() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 8);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~SilentBoard() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1, port_ = 0;
};

TEST_F(GameWithBoard, ABoardThatNeverAnswersHoldsUpNoFrame) {
  SilentBoard silent;
  program().boardurl = "http://127.0.0.1:" + std::to_string(silent.port());
  program().boardname = "ada";
  OpenBoard(messages);
  ASSERT_TRUE(program().board);
  // The prompt takes Enter and a game is won, and its win sent, while today's question is still
  // waiting.
  h->SetKey(13, true);
  EXPECT_EQ(AskSeed(u"atlas2"), u"atlas2");
  h->SetKey(13, false);
  auto g = NearlyWonGame(*h);
  EXPECT_TRUE(PlayToVictory(*g));
  EXPECT_EQ(program().board->waiting(), 2) << "the question and the win are still out";
  program().board.reset();  // ends the request in flight
  EXPECT_EQ(messages.str(), "");
}

TEST_F(GameWithBoard, ABoardThatIsDownIsSaidOnceAndTheGamePlaysOn) {
  int port;
  {
    SilentBoard gone;  // closed: nothing listens on its port any more
    port = gone.port();
  }
  program().boardurl = "http://127.0.0.1:" + std::to_string(port);
  program().boardname = "ada";
  OpenBoard(messages);
  for (int round = 0; round < 3; ++round) {
    AskToday();
    auto g = NearlyWonGame(*h);
    EXPECT_TRUE(PlayToVictory(*g));
  }
  for (int i = 0; i < 500 && program().board->waiting() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(messages.str(), "orbivane: the board at http://127.0.0.1:" + std::to_string(port) +
                                " does not answer (cannot connect); playing on\n");
  EXPECT_TRUE(TodayLines().empty());
}

TEST_F(GameWithBoard, ANameTheBoardWouldRefuseSendsNoWin) {
  program().boardurl = "http://127.0.0.1:1";
  program().boardname = " ada";
  OpenBoard(messages);
  ASSERT_TRUE(program().board);
  program().board->Submit("win atlas2 1000");
  program().board->Submit("win atlas2 2000");
  EXPECT_EQ(program().board->waiting(), 0) << "nothing sent";
  EXPECT_EQ(messages.str(), "orbivane: no name for the board (the name starts or ends with a space; --name NAME gives "
                            "one); wins are not sent\n");
  program().boardurl.reset();
  OpenBoard(messages);
  EXPECT_FALSE(program().board) << "no board named, none opened";
}

}  // namespace
}  // namespace orbivane::testing
