// client: the game's side of a shared board (orbivane-board). It sends a won game's replay and asks
// for a seed's fastest players, on a thread of its own, so that no frame ever waits for the network:
// the game asks, then picks the answers up once a frame (Poll). A board that does not answer, or
// refuses, is said once through the message callback, and the game plays on.
// Not here: the board itself (board/), when the game sends what (game/).
//
//   BoardClient board("http://127.0.0.1:8088", "ada", [](const std::string& line) { std::cerr << line; });
//   board.Submit(replaybytes);          // after a win
//   board.AskTop("2027-01-03", 3);      // today's top three, for the seed prompt
//   board.Poll();                       // once a frame
//   if (board.standing()) ...RankText(*board.standing())...   // "3rd of 41 today"
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orbivane::board {

// Where a submitted win stands, as the board verified and ranked it.
struct Standing {
  std::string seed;
  int32_t ms = 0;        // the verified time
  int64_t rank = 0;      // the player's best on the seed: 1 for the fastest
  int64_t players = 0;
  bool today = false;    // the seed is today's
  bool operator==(const Standing&) const = default;
};

// A seed's fastest players.
struct Top {
  struct Line {
    int64_t rank = 0;
    std::string name;
    int32_t ms = 0;
    bool operator==(const Line&) const = default;
  };
  std::string seed;
  int64_t players = 0;
  std::vector<Line> lines;
  bool operator==(const Top&) const = default;
};

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "112th", ...
std::string Ordinal(int64_t n);
// "3rd of 41 today", or "3rd of 41 on this galaxy" for another day's or a typed seed.
std::string RankText(const Standing& standing);

class BoardClient {
 public:
  // How long one request may take before the board counts as not answering.
  static constexpr int kConnectSeconds = 2;
  static constexpr int kAnswerSeconds = 10;

  // url: the board's root, http://HOST:PORT or https://HOST (in the page, empty: its own origin);
  // name: the player's, as the board takes it (checked at the first Submit, said once when not).
  // say gets each message, one line each, ending "\n" (on the desktop from the client's thread).
  BoardClient(std::string url, std::string name, std::function<void(const std::string&)> say);
  // Drops what has not been sent, ends a request in flight, and joins the thread.
  ~BoardClient();
  BoardClient(const BoardClient&) = delete;
  BoardClient& operator=(const BoardClient&) = delete;

  // Sends a win's replay; its standing comes back through standing() once the board answered.
  void Submit(std::string replay);
  // Asks for a seed's first n players; they come back through top().
  void AskTop(std::string seed, int n);
  // Takes up what came back since the last call.
  void Poll();

  // The last submitted win's standing; none until one was kept.
  const std::optional<Standing>& standing() const { return standing_; }
  // The last top asked for; none until it came.
  const std::optional<Top>& top() const { return top_; }
  // Whether the last request reached the board and got an answer it could read.
  bool answering() const { return answering_; }
  // Requests asked for and not answered yet.
  int waiting() const;

 private:
  struct Job {
    bool submit;
    std::string body;  // the replay, or the seed
    int n = 0;
  };
  void Work();
  void Run(const Job& job);
  // Takes up the answers that came (the page's fetches; the desktop's thread hands them over itself).
  void Collect();
  // What an answer of status (0: none came, for failure's reason) means for the game.
  void Answer(bool submit, int status, const std::string& body, const std::string& failure);
  // Whether the player's name is one the board takes; said once when not.
  bool Named();
  void Problem(const std::string& kind, const std::string& line);

  std::string url_, name_;
  std::function<void(const std::string&)> say_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  int inflight_ = 0;
  bool stop_ = false;
  std::optional<Standing> newstanding_, standing_;
  std::optional<Top> newtop_, top_;
  bool answering_ = true;
  std::vector<std::string> said_;  // the kinds of problem said already
  void* client_ = nullptr;          // the request in flight's connection, to end it at close
  std::thread thread_;
  std::vector<std::pair<int, bool>> fetches_;  // the page's requests in flight: id, a submission
};

}  // namespace orbivane::board
