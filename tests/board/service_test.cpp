// The service over HTTP, on SQLite, and on PostgreSQL when run under postgres.py. The verdicts
// here come from a stand-in for the re-simulation, so that a test chooses them;
// replay_board_test.cpp submits real replays.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "boardlink/encoding.h"
#include "boardlink/json.h"
#include "boardlink/names.h"
#include "tests/board/board_fixture.h"

namespace orbivane::testing {
namespace {

constexpr int64_t kDay = 1798934400000;  // 2027-01-03 00:00 UTC

std::string Body(const std::string& name, const std::string& replay) {
  return Json().Add("name", name).Add("replay", Base64Encode(replay)).str();
}

JsonObject Read(const httplib::Result& r) {
  if (!r) {
    ADD_FAILURE() << "no answer: " << httplib::to_string(r.error());
    return {};
  }
  std::string why;
  auto o = ParseFlatObject(r->body, &why);
  if (!o) ADD_FAILURE() << "not a flat object (" << why << "): " << r->body;
  return o ? *o : JsonObject{};
}

int64_t Int(const JsonObject& o, const char* name) {
  const auto it = o.find(name);
  return it != o.end() && std::holds_alternative<int64_t>(it->second) ? std::get<int64_t>(it->second) : -1;
}

std::string Text(const JsonObject& o, const char* name) {
  const std::string* s = StringMember(o, name);
  return s ? *s : "(none)";
}

class BoardService : public ::testing::Test {
 protected:
  BoardSettings Settings() {
    BoardSettings s;
    s.clock = [this] { return now.load(); };
    s.origins = {"https://orbivane.example"};
    s.submitsperminute = 0;
    s.readsperminute = 0;
    return s;
  }
  httplib::Result Submit(const std::string& name, const std::string& replay) {
    return client->Post("/api/wins", Body(name, replay), "application/json");
  }

  TestDatabase db;
  std::unique_ptr<Store> store = Store::Open(db.url(), {});
  StandInVerifier verifier;
  std::atomic<int64_t> now{kDay + 3600000};
  std::unique_ptr<TestBoard> board = std::make_unique<TestBoard>(*store, verifier, Settings());
  std::unique_ptr<httplib::Client> client = std::make_unique<httplib::Client>(board->Client());
};

TEST_F(BoardService, AWinIsKeptAndRanked) {
  ASSERT_EQ(Submit("bob", "win atlas2 80000")->status, 201);
  const auto r = Submit("ada", "win atlas2 83456");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 201) << r->body;
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  const JsonObject kept = Read(r);
  EXPECT_EQ(Text(kept, "seed"), "atlas2");
  EXPECT_EQ(Text(kept, "kept"), "new");
  EXPECT_EQ(Int(kept, "ms"), 83456);
  EXPECT_EQ(Int(kept, "rank"), 2);
  EXPECT_EQ(Int(kept, "players"), 2);
  EXPECT_EQ(std::get<bool>(kept.at("today")), false);

  const auto top = client->Get("/api/top?seed=Atlas2&n=1");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->status, 200);
  EXPECT_EQ(top->body, R"({"seed":"atlas2","players":2,"entries":[{"rank":1,"name":"bob","ms":80000,"when":)" +
                           std::to_string(now.load()) + "}]}");
  const JsonObject rank = Read(client->Get("/api/rank?seed=atlas2&name=ada"));
  EXPECT_EQ(Int(rank, "rank"), 2);
  EXPECT_EQ(Int(rank, "players"), 2);
  EXPECT_EQ(Int(rank, "ms"), 83456);
  EXPECT_EQ(client->Get("/api/rank?seed=atlas2&name=cy")->status, 404);
}

TEST_F(BoardService, TodaysBoardIsTheUtcDatesSeed) {
  EXPECT_EQ(DailySeed(kDay), "2027-01-03");
  EXPECT_EQ(DailySeed(kDay - 1), "2027-01-02");
  EXPECT_EQ(DailySeed(0), "1970-01-01");
  ASSERT_EQ(Submit("ada", "win 2027-01-03 50000")->status, 201);
  ASSERT_EQ(Submit("bob", "win 2027-01-02 40000")->status, 201);
  EXPECT_EQ(std::get<bool>(Read(Submit("cy", "win 2027-01-03 60000")).at("today")), true);
  const auto today = client->Get("/api/today?n=3");
  ASSERT_TRUE(today);
  EXPECT_EQ(today->body, R"({"seed":"2027-01-03","players":2,"entries":[{"rank":1,"name":"ada","ms":50000,"when":)" +
                             std::to_string(now.load()) + R"(},{"rank":2,"name":"cy","ms":60000,"when":)" +
                             std::to_string(now.load()) + "}]}");
  now += 86400000;  // a day later, today's board starts empty
  EXPECT_EQ(client->Get("/api/today")->body, R"({"seed":"2027-01-04","players":0,"entries":[]})");
}

TEST_F(BoardService, TheSameReplayIsKeptOnce) {
  ASSERT_EQ(Submit("ada", "win atlas2 83456")->status, 201);
  const auto again = Submit("ada", "win atlas2 83456");
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(Text(Read(again), "kept"), "again");
  const auto other = Submit("eve", "win atlas2 83456");
  EXPECT_EQ(other->status, 409);
  EXPECT_EQ(Text(Read(other), "error"), "this replay is on the board already, for another player");
  EXPECT_EQ(store->Wins(), 1);
  EXPECT_EQ(store->Players("atlas2"), 1);
}

TEST_F(BoardService, RefusesEachBadSubmissionWithItsReason) {
  struct Case {
    std::string body;
    int status;
    std::string error;
  } cases[] = {
      {"name=ada", 400, "the request is not a JSON object of plain values: expected an object"},
      {R"({"name": "ada"})", 400, "the request needs a name and a replay, as strings"},
      {R"({"name": 7, "replay": ""})", 400, "the request needs a name and a replay, as strings"},
      {Body("ada\n", "win atlas2 1000"), 400, "the name has a control character"},
      {Body("", "win atlas2 1000"), 400, "the name is empty"},
      {R"({"name": "ada", "replay": "not base64!"})", 400, "the replay is not base64"},
      {Body("ada", "lose atlas2 1000"), 422, "not a win"},
      {Body("ada", std::string(4097, 'w')), 413, "the replay is larger than 4096 bytes"},
      {std::string(9000, ' ') + Body("ada", "win atlas2 1000"), 413, "the request is too large"},
  };
  BoardSettings small = Settings();
  small.maxreplay = 4096;
  small.maxbody = 8192;
  board = std::make_unique<TestBoard>(*store, verifier, small);
  client = std::make_unique<httplib::Client>(board->Client());
  for (const Case& c : cases) {
    const auto r = client->Post("/api/wins", c.body, "application/json");
    ASSERT_TRUE(r) << c.body.substr(0, 40);
    EXPECT_EQ(r->status, c.status) << c.body.substr(0, 40) << " gave " << r->body;
    EXPECT_EQ(Text(Read(r), "error"), c.error) << c.body.substr(0, 40);
  }
  EXPECT_EQ(store->Wins(), 0) << "nothing refused is kept";
}

TEST_F(BoardService, FramesPastTheCapAreRefused) {
  BoardSettings capped = Settings();
  capped.maxframes = 1000;  // 30 000 ms at the stand-in's 30 ms a frame
  board = std::make_unique<TestBoard>(*store, verifier, capped);
  client = std::make_unique<httplib::Client>(board->Client());
  EXPECT_EQ(Submit("ada", "win atlas2 30000")->status, 201);
  const auto r = Submit("ada", "win atlas2 30030");
  EXPECT_EQ(r->status, 422);
  EXPECT_EQ(Text(Read(r), "error"), "too many frames");
}

TEST_F(BoardService, QueriesAreChecked) {
  struct Case {
    const char* path;
    int status;
  } cases[] = {
      {"/api/top", 400}, {"/api/top?seed=", 400}, {"/api/top?seed=atlas2&n=0", 400},
      {"/api/top?seed=atlas2&n=x", 400}, {"/api/top?seed=a%0Ab", 400}, {"/api/rank?seed=atlas2", 400},
      {"/api/rank?seed=atlas2&name=%01", 400}, {"/api/nothing", 404}, {"/api/top?seed=atlas2&n=100000", 200},
  };
  for (const Case& c : cases) {
    const auto r = client->Get(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path << ": " << r->body;
    if (c.status != 200) {
      EXPECT_NE(Text(Read(r), "error"), "(none)") << c.path;
    }
  }
}

TEST_F(BoardService, LimitsSubmissionsPerAddressAcrossInstances) {
  BoardSettings limited = Settings();
  limited.submitsperminute = 3;
  limited.trustedproxies = {"127.0.0.1"};
  board = std::make_unique<TestBoard>(*store, verifier, limited);
  TestBoard second(*store, verifier, limited);  // another instance on the same database
  client = std::make_unique<httplib::Client>(board->Client());
  httplib::Client other = second.Client();
  const httplib::Headers from1 = {{"X-Forwarded-For", "198.51.100.7, 203.0.113.1"}};
  const httplib::Headers from2 = {{"X-Forwarded-For", "203.0.113.2"}};
  auto post = [&](httplib::Client& c, const httplib::Headers& h, int i) {
    return c.Post("/api/wins", h, Body("ada", "win atlas2 1000 " + std::to_string(i)), "application/json");
  };
  EXPECT_EQ(post(*client, from1, 1)->status, 201);
  EXPECT_EQ(post(other, from1, 2)->status, 201);
  EXPECT_EQ(post(*client, from1, 3)->status, 201);
  const auto over = post(other, from1, 4);
  EXPECT_EQ(over->status, 429);
  EXPECT_TRUE(over->has_header("Retry-After"));
  EXPECT_EQ(post(*client, from2, 5)->status, 201) << "another address has its own count";
  now += 60000;
  EXPECT_EQ(post(*client, from1, 6)->status, 201) << "a new minute";
}

TEST_F(BoardService, AnUntrustedPeersForwardedForIsIgnored) {
  BoardSettings limited = Settings();
  limited.submitsperminute = 1;
  board = std::make_unique<TestBoard>(*store, verifier, limited);
  client = std::make_unique<httplib::Client>(board->Client());
  EXPECT_EQ(client->Post("/api/wins", {{"X-Forwarded-For", "198.51.100.1"}}, Body("a", "win s 1 1"), "application/json")->status, 201);
  EXPECT_EQ(client->Post("/api/wins", {{"X-Forwarded-For", "198.51.100.2"}}, Body("a", "win s 1 2"), "application/json")->status, 429);
}

TEST_F(BoardService, LimitsReadsPerAddress) {
  BoardSettings limited = Settings();
  limited.readsperminute = 5;
  board = std::make_unique<TestBoard>(*store, verifier, limited);
  client = std::make_unique<httplib::Client>(board->Client());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(client->Get("/api/top?seed=atlas2")->status, 200) << i;
  EXPECT_EQ(client->Get("/api/top?seed=atlas2")->status, 429);
  now += 60000;
  EXPECT_EQ(client->Get("/api/top?seed=atlas2")->status, 200);
}

TEST_F(BoardService, CorsOnlyForThePagesOwnOrigin) {
  const auto ours = client->Get("/api/today", {{"Origin", "https://orbivane.example"}});
  EXPECT_EQ(ours->get_header_value("Access-Control-Allow-Origin"), "https://orbivane.example");
  EXPECT_EQ(ours->get_header_value("Vary"), "Origin");
  const auto theirs = client->Get("/api/today", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(theirs->status, 200);
  EXPECT_FALSE(theirs->has_header("Access-Control-Allow-Origin"));

  const auto preflight = client->Options("/api/wins", {{"Origin", "https://orbivane.example"},
                                                      {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "GET, POST");
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
  EXPECT_EQ(client->Options("/api/wins", {{"Origin", "https://evil.example"}})->status, 403);
}

TEST_F(BoardService, AClientThatStallsIsCutOff) {
  // Half a request, then nothing: the board closes the connection once its time-out passes, rather
  // than keep a thread waiting on it.
  BoardSettings quick = Settings();
  quick.timeout_s = 1;
  board = std::make_unique<TestBoard>(*store, verifier, quick);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(board->port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const std::string half = "POST /api/wins HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"name\"";
  ASSERT_EQ(send(fd, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
  timeval wait{30, 0};  // far past the board's second: a board that never cuts off fails here
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char buf[512];
  ssize_t n;
  std::string answer;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(n, 0) << "the board closed the connection";
  close(fd);
  EXPECT_EQ(store->Wins(), 0);
}

TEST_F(BoardService, HealthAndVersion) {
  const auto health = client->Get("/api/health");
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->body, R"({"status":"ok"})");
  const JsonObject version = Read(client->Get("/api/version"));
  EXPECT_EQ(Text(version, "name"), "orbivane-board");
  EXPECT_EQ(Text(version, "version"), ORBIVANE_PROJECT_VERSION);
}

TEST_F(BoardService, TheLogNamesRequestsAndNoSecret) {
  Submit("ada", "win atlas2 1000");
  client->Get("/api/top?seed=atlas2");
  const std::string log = board->log();
  EXPECT_NE(log.find("127.0.0.1 POST /api/wins 201"), std::string::npos) << log;
  EXPECT_NE(log.find("127.0.0.1 GET /api/top 200"), std::string::npos) << log;
  const std::string url = db.url();
  const std::size_t colon = url.find(':', 13), at = url.find('@');
  if (db.postgres()) {
    const std::string password = url.substr(colon + 1, at - colon - 1);
    EXPECT_EQ(log.find(password), std::string::npos);
    EXPECT_EQ(store->name().find(password), std::string::npos) << store->name();
  }
}

}  // namespace
}  // namespace orbivane::testing
