// The desktop's board client: cpp-httplib on a thread of the client's own.
#include "boardlink/client.h"

#include <httplib.h>

#include "boardlink/encoding.h"
#include "boardlink/json.h"

namespace orbivane::board {

namespace {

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

BoardClient::BoardClient(std::string url, std::string name, std::function<void(const std::string&)> say)
    : url_(std::move(url)), name_(std::move(name)), say_(std::move(say)) {
  while (url_.ends_with('/')) url_.pop_back();
  // Started last, once url_ is trimmed and the other members are set, because Work runs on the new
  // thread at once.
  thread_ = std::thread([this] { Work(); });
}

BoardClient::~BoardClient() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    jobs_.clear();
    // client_ points at a local of Run, which clears it under this same mutex before it returns,
    // so the object still exists here. Stopping it makes a blocked request come back early instead
    // of running out its timeout.
    if (client_) static_cast<httplib::Client*>(client_)->stop();
  }
  wake_.notify_all();
  // Joined with mutex_ released: Work and Run both need it to see stop_, and would otherwise never
  // finish.
  thread_.join();
}

void BoardClient::Submit(std::string replay) {
  // Checked before the lock is taken, since a refused name goes through Problem, which locks
  // mutex_ itself.
  if (!Named()) return;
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

// NOTE: the thread hands each answer over as it comes (Answer); nothing to collect here.
void BoardClient::Collect() {}

int BoardClient::waiting() const {
  std::lock_guard lock(mutex_);
  // A running job has already left jobs_, so inflight_ (0 or 1) adds it back.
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
    // Run works unlocked, so Submit, Poll and waiting on the game's side do not wait for the
    // network.
    lock.unlock();
    Run(job);
    lock.lock();
    --inflight_;
  }
}

void BoardClient::Run(const Job& job) {
  httplib::Client client(url_);
  if (!client.is_valid()) return Problem("url", "orbivane: " + url_ + " is no board address (http://HOST:PORT)");
  client.set_connection_timeout(kConnectSeconds, 0);
  client.set_read_timeout(kAnswerSeconds, 0);
  client.set_write_timeout(kAnswerSeconds, 0);
  client.set_tcp_nodelay(true);
  {
    // Checking stop_ and publishing client_ under one lock leaves no gap: either the destructor
    // finds the request and stops it, or this sees stop_ and sends nothing.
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
  if (!r) return Answer(job.submit, 0, "", Failure(r.error()));
  Answer(job.submit, r->status, r->body, "");
}

}  // namespace orbivane::board
