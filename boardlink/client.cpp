#include "boardlink/client.h"

#include <httplib.h>

#include <algorithm>
#include <utility>

#include "boardlink/encoding.h"
#include "boardlink/json.h"

namespace orbivane::board {

namespace {

int64_t IntOf(const JsonObject& o, const char* name) {
  const auto it = o.find(name);
  return it != o.end() && std::holds_alternative<int64_t>(it->second) ? std::get<int64_t>(it->second) : 0;
}

template <typename Map>
std::string TextOf(const Map& o, const char* name) {
  const auto it = o.find(name);
  return it != o.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : "";
}

// The board's own reason in an error answer, else the status.
std::string Reason(const httplib::Response& res) {
  std::string why;
  if (const auto o = ParseAnswer(res.body, &why); o && !TextOf(*o, "error").empty()) return TextOf(*o, "error");
  return "status " + std::to_string(res.status);
}

std::optional<Standing> ReadStanding(const std::string& body) {
  std::string why;
  const auto o = ParseAnswer(body, &why);
  if (!o || TextOf(*o, "seed").empty()) return std::nullopt;
  const auto today = o->find("today");
  return Standing{TextOf(*o, "seed"), static_cast<int32_t>(IntOf(*o, "ms")), IntOf(*o, "rank"), IntOf(*o, "players"),
                  today != o->end() && std::holds_alternative<bool>(today->second) && std::get<bool>(today->second)};
}

std::optional<Top> ReadTop(const std::string& body) {
  std::string why;
  const auto o = ParseAnswer(body, &why);
  const auto entries = o ? o->find("entries") : JsonObject::const_iterator();
  if (!o || entries == o->end() || !std::holds_alternative<std::vector<JsonRecord>>(entries->second))
    return std::nullopt;
  Top top{TextOf(*o, "seed"), IntOf(*o, "players"), {}};
  for (const JsonRecord& e : std::get<std::vector<JsonRecord>>(entries->second)) {
    const auto rank = e.find("rank"), ms = e.find("ms");
    if (rank == e.end() || ms == e.end() || !std::holds_alternative<int64_t>(rank->second) ||
        !std::holds_alternative<int64_t>(ms->second))
      return std::nullopt;
    top.lines.push_back({std::get<int64_t>(rank->second), TextOf(e, "name"), static_cast<int32_t>(std::get<int64_t>(ms->second))});
  }
  return top;
}

// Why a request got no answer, in a few words.
const char* Failure(httplib::Error e) {
  switch (e) {
    case httplib::Error::Connection: return "cannot connect";
    case httplib::Error::ConnectionTimeout: return "no connection in time";
    case httplib::Error::Read: return "no answer in time, or the connection broke";
    case httplib::Error::Write: return "the connection broke";
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLLoadingCerts:
    case httplib::Error::SSLServerVerification: return "no trusted TLS connection";
    default: return "the request failed";
  }
}

}  // namespace

std::string Ordinal(int64_t n) {
  const int64_t tens = n % 100, ones = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

std::string RankText(const Standing& s) {
  return Ordinal(s.rank) + " of " + std::to_string(s.players) + (s.today ? " today" : " on this galaxy");
}

// ---- the client ------------------------------------------------------------------------------------
BoardClient::BoardClient(std::string url, std::string name, std::function<void(const std::string&)> say)
    : url_(std::move(url)), name_(std::move(name)), say_(std::move(say)) {
  while (url_.ends_with('/')) url_.pop_back();
  thread_ = std::thread([this] { Work(); });
}

BoardClient::~BoardClient() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    jobs_.clear();
    if (client_) static_cast<httplib::Client*>(client_)->stop();
  }
  wake_.notify_all();
  thread_.join();
}

void BoardClient::Submit(std::string replay) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({true, std::move(replay)});
  }
  wake_.notify_all();
}

void BoardClient::AskTop(std::string seed, int n) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({false, std::move(seed), n});
  }
  wake_.notify_all();
}

void BoardClient::Poll() {
  std::lock_guard lock(mutex_);
  if (newstanding_) standing_ = std::exchange(newstanding_, std::nullopt);
  if (newtop_) top_ = std::exchange(newtop_, std::nullopt);
}

int BoardClient::waiting() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(jobs_.size()) + inflight_;
}

void BoardClient::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    const Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++inflight_;
    lock.unlock();
    Run(job);
    lock.lock();
    --inflight_;
  }
}

// Says a problem of one kind once for the client's life.
void BoardClient::Problem(const std::string& kind, const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    answering_ = kind != "down";
    if (std::find(said_.begin(), said_.end(), kind) != said_.end()) return;
    said_.push_back(kind);
  }
  if (say_) say_(line + "\n");
}

void BoardClient::Run(const Job& job) {
  httplib::Client client(url_);
  if (!client.is_valid()) return Problem("url", "orbivane: " + url_ + " is no board address (http://HOST:PORT)");
  client.set_connection_timeout(kConnectSeconds, 0);
  client.set_read_timeout(kAnswerSeconds, 0);
  client.set_write_timeout(kAnswerSeconds, 0);
  client.set_tcp_nodelay(true);
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    client_ = &client;
  }
  const httplib::Result r =
      job.submit ? client.Post("/api/wins", Json().Add("name", name_).Add("replay", Base64Encode(job.body)).str(), "application/json")
                 : client.Get("/api/top", httplib::Params{{"seed", job.body}, {"n", std::to_string(job.n)}}, httplib::Headers{});
  {
    std::lock_guard lock(mutex_);
    client_ = nullptr;
    if (stop_) return;
  }
  if (!r) return Problem("down", "orbivane: the board at " + url_ + " does not answer (" + Failure(r.error()) + "); playing on");
  if (job.submit && (r->status == 200 || r->status == 201)) {
    if (auto s = ReadStanding(r->body)) {
      std::lock_guard lock(mutex_);
      newstanding_ = std::move(s), answering_ = true;
      return;
    }
  } else if (!job.submit && r->status == 200) {
    if (auto t = ReadTop(r->body)) {
      std::lock_guard lock(mutex_);
      newtop_ = std::move(t), answering_ = true;
      return;
    }
  } else if (r->status >= 400 && r->status < 500) {
    return Problem("refused " + std::to_string(r->status), "orbivane: the board refused the win: " + Reason(*r));
  } else if (r->status >= 500) {
    return Problem("down", "orbivane: the board at " + url_ + " is not working (" + Reason(*r) + "); playing on");
  }
  Problem("garbled", "orbivane: the board at " + url_ + " gave an answer the game cannot read");
}

}  // namespace orbivane::board
