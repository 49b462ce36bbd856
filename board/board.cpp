/*
 * Serves the win board's HTTP API: Install wires a server's limits, hooks and routes to one Board,
 * and the library then calls the handlers from its pool threads. A request first passes the
 * pre-routing hook, which sets CORS headers and may end it there, and then reaches its handler.
 * Submit checks a win from cheap tests to the costly re-simulation before it goes to the store,
 * while the reading routes query the store and turn the result into JSON. Handlers run at the same
 * time, so the log stream and the read counts each have their own mutex. Store failures mostly
 * travel as StoreError to the exception handler, which answers 503.
 */
#include "board/board.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "boardlink/encoding.h"
#include "boardlink/json.h"
#include "boardlink/names.h"
#include "orbivane/version.h"

namespace orbivane::board {

namespace {

// Addresses the read limit tells apart in one minute; past them, new ones share one count.
constexpr std::size_t kMaxReadAddresses = 65536;

void Answer(httplib::Response& res, int status, const std::string& json) {
  res.status = status;
  res.set_content(json, "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
  Answer(res, status, Json().Add("error", why).str());
}

std::string EntriesJson(const std::vector<Entry>& entries) {
  std::string out = "[";
  // The opening bracket makes the length 1, so a longer string means an entry is already there and
  // needs a comma before the next. An empty list gives "[]".
  for (const Entry& e : entries) {
    if (out.size() > 1) out += ',';
    out += Json().Add("rank", e.rank).Add("name", e.name).Add("ms", e.ms).Add("when", e.submitted).str();
  }
  return out + "]";
}

// A seed as the game plays it: the prompt lower-cases what is typed.
std::string LowerAscii(std::string s) {
  // Only A to Z change; every other byte, including those of UTF-8 sequences, passes as it is.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

int64_t SystemMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int Bind(httplib::Server& server, const std::string& host, int port) {
  // NOTE: the socket is only seen through the options hook; listen() again on Linux widens the
  // backlog of a listening socket.
  int fd = -1;
  // The hook runs inside the bind call below and writes to a local of this function, so it must be
  // replaced before returning; otherwise the server would keep a reference to a dead variable.
  server.set_socket_options([&fd](socket_t s) {
    httplib::default_socket_options(s);
    fd = s;
  });
  // bind_to_any_port returns the port it picked, bind_to_port only success or failure, so the
  // second is mapped to the requested port or -1.
  const int bound = port == 0 ? server.bind_to_any_port(host) : server.bind_to_port(host, port) ? port : -1;
  server.set_socket_options(httplib::default_socket_options);
  if (bound > 0 && fd >= 0) ::listen(fd, kBacklog);
  return bound;
}

Board::Board(Store& store, const Verifier& verifier, BoardSettings settings, std::ostream& log)
    : store_(store), verifier_(verifier), settings_(std::move(settings)), log_(log) {}

int64_t Board::Now() const { return settings_.clock ? settings_.clock() : SystemMillis(); }

void Board::Log(const std::string& line) {
  // Pool threads log at once; the lock keeps each line whole, and the flush makes it visible
  // straight away.
  std::lock_guard lock(logmutex_);
  log_ << line << '\n' << std::flush;
}

// ---- routes ----------------------------------------------------------------------------------------
void Board::Install(httplib::Server& server) {
  using httplib::Request, httplib::Response;
  // A setting of zero or less still gives one worker. The lambda copies the number, while the
  // handlers below capture this, so the board must outlive the server's use of them.
  const auto threads = static_cast<std::size_t>(std::max(1, settings_.threads));
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // NOTE: the library writes an answer's headers and body apart; without this, Nagle's algorithm
  // and the peer's delayed acknowledgement hold each answer on a kept-alive connection for 40 ms.
  server.set_tcp_nodelay(true);
  server.set_payload_max_length(settings_.maxbody);
  server.set_read_timeout(settings_.timeout_s, 0);
  server.set_write_timeout(settings_.timeout_s, 0);
  server.set_keep_alive_timeout(settings_.timeout_s);
  server.set_keep_alive_max_count(1000);
  server.set_default_headers({{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});

  // Every request: the CORS headers for an allowed origin, then the read limit.
  server.set_pre_routing_handler([this](const Request& req, Response& res) {
    // Running before routing puts the CORS headers on refusals too, so a page of an allowed origin
    // can read the reason for a 429. Other origins are still served, without the headers; only
    // their OPTIONS request gets 403.
    const bool allowed = Cors(req, res);
    if (req.method == "OPTIONS") {
      res.status = allowed ? 204 : 403;
      return httplib::Server::HandlerResponse::Handled;
    }
    // Only GET counts here; submissions have their own limit in Submit, counted by the store.
    if (req.method == "GET" && !ReadAllowed(Address(req))) {
      res.set_header("Retry-After", "60");
      Refuse(res, 429, "too many requests from this address; try again in a minute");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.Post("/api/wins", [this](const Request& req, Response& res) { Submit(req, res); });
  server.Get("/api/top", [this](const Request& req, Response& res) { Top(req, res); });
  server.Get("/api/today", [this](const Request& req, Response& res) { Today(req, res); });
  server.Get("/api/rank", [this](const Request& req, Response& res) { RankOf(req, res); });
  server.Get("/api/health", [this](const Request& req, Response& res) { Health(req, res); });
  server.Get("/api/version", [this](const Request& req, Response& res) { Version(req, res); });

  // The library calls this for handlers' own error answers as well as for its own, such as an
  // unknown path. Only an empty body is filled in, so a specific reason is kept.
  server.set_error_handler([](const Request&, Response& res) {
    if (!res.body.empty()) return;  // an answer of our own
    const char* why = res.status == 404 ? "no such page" : res.status == 413 ? "the request is too large"
                                                                           : "the request was refused";
    Refuse(res, res.status, why);
  });
  // StoreError is caught first to become a 503 that invites a retry; anything else is a 500. The
  // exception's text goes to the log only, and the client gets a general sentence.
  server.set_exception_handler([this](const Request& req, Response& res, std::exception_ptr ep) {
    std::string why = "unknown";
    try {
      std::rethrow_exception(ep);
    } catch (const StoreError& e) {
      Log("store: " + std::string(e.what()));
      return Refuse(res, 503, "the board's database is unavailable; try again later");
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
    }
    Log("error in " + req.method + " " + req.path + ": " + why);
    Refuse(res, 500, "the board failed on this request");
  });
  server.set_logger([this](const Request& req, const Response& res) {
    Log(Address(req) + " " + req.method + " " + req.path + " " + std::to_string(res.status));
  });
}

// ---- submitting ------------------------------------------------------------------------------------
void Board::Submit(const httplib::Request& req, httplib::Response& res) {
  const std::string address = Address(req);
  // Counting comes before parsing, so malformed submissions use up the allowance too. A limit of 0
  // skips the store call altogether.
  if (settings_.submitsperminute > 0 &&
      store_.CountSubmission(address, Now() / 60000) > settings_.submitsperminute) {
    // Seconds left in the current UTC minute: at second 45 this gives 15, and at second 0 it gives
    // 60, so it is never 0.
    res.set_header("Retry-After", std::to_string(60 - Now() / 1000 % 60));
    return Refuse(res, 429, "too many wins from this address; try again in a minute");
  }
  std::string why;
  const auto request = ParseFlatObject(req.body, &why);
  if (!request) return Refuse(res, 400, "the request is not a JSON object of plain values: " + why);
  const std::string* name = StringMember(*request, "name");
  const std::string* text = StringMember(*request, "replay");
  if (!name || !text) return Refuse(res, 400, "the request needs a name and a replay, as strings");
  if (const std::string bad = CheckName(*name); !bad.empty()) return Refuse(res, 400, bad);
  // The size is worked out from the encoded text, so an oversized replay gets its 413 before
  // anything is decoded.
  if (Base64DecodedSize(*text) > settings_.maxreplay)
    return Refuse(res, 413, "the replay is larger than " + std::to_string(settings_.maxreplay) + " bytes");
  const auto replay = Base64Decode(*text, settings_.maxreplay);
  if (!replay) return Refuse(res, 400, "the replay is not base64");
  // A view into replay's buffer, not a copy: replay must stay alive and unchanged until Keep has
  // returned.
  const std::string_view bytes(reinterpret_cast<const char*>(replay->data()), replay->size());

  const Verdict verdict = verifier_.Verify(bytes, settings_.maxframes);
  if (!verdict.won) return Refuse(res, 422, verdict.reason.empty() ? "the replay is not a win" : verdict.reason);

  // Seed, time and frames come from the verdict; only the name is the client's word. The key is a
  // hash of the verdict's identity, or of the raw replay bytes when the verifier gives none. The
  // time stored here also decides the "today" flag below, so a request that crosses midnight stays
  // consistent.
  const Submission win{Sha256Hex(verdict.identity.empty() ? bytes : verdict.identity), verdict.seed, verdict.seedvalue, *name, verdict.ms,
                       verdict.frames, verdict.version, Now(), bytes};
  const Kept kept = store_.Keep(win);
  if (kept.outcome == Kept::kTaken) return Refuse(res, 409, "this replay is on the board already, for another player");
  Answer(res, kept.outcome == Kept::kNew ? 201 : 200,
         Json().Add("seed", verdict.seed).Add("name", *name).Add("ms", verdict.ms).Add("frames", verdict.frames)
             .Add("kept", kept.outcome == Kept::kNew ? "new" : "again")
             .Add("rank", kept.standing.rank).Add("best", kept.standing.ms).Add("players", kept.players)
             .Add("today", verdict.seed == DailySeed(win.submitted)).str());
}

// ---- reading ---------------------------------------------------------------------------------------
void Board::TopOf(const std::string& seed, const httplib::Request& req, httplib::Response& res) {
  int64_t n = 10;
  if (req.has_param("n")) {
    const std::string text = req.get_param_value("n");
    // Parsing must use up the whole text: "10x" stops early, an empty value has no digits, and a
    // number too large for 64 bits sets ec. All three give 400.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1)
      return Refuse(res, 400, "n is a whole number from 1");
  }
  // A request above the limit is shortened, not refused: with maxtop at 100, n=500 reads 100
  // entries.
  n = std::min(n, settings_.maxtop);
  const std::vector<Entry> top = store_.Top(seed, n);
  // Fewer entries than asked for means the list is the whole board, so its length is the player
  // count and a second query is saved. With n=10, four entries mean 4 players; ten entries need
  // the store's count.
  const int64_t players = static_cast<int64_t>(top.size()) < n ? static_cast<int64_t>(top.size()) : store_.Players(seed);
  Answer(res, 200, Json().Add("seed", seed).Add("players", players).AddRaw("entries", EntriesJson(top)).str());
}

void Board::Top(const httplib::Request& req, httplib::Response& res) {
  const std::string seed = LowerAscii(req.get_param_value("seed"));
  if (const std::string bad = CheckSeed(seed); !bad.empty()) return Refuse(res, 400, bad);
  TopOf(seed, req, res);
}

void Board::Today(const httplib::Request& req, httplib::Response& res) { TopOf(DailySeed(Now()), req, res); }

void Board::RankOf(const httplib::Request& req, httplib::Response& res) {
  // Lower-cased before both the check and the lookup, so differently typed seeds reach the same
  // board. The name is used exactly as sent.
  const std::string seed = LowerAscii(req.get_param_value("seed"));
  const std::string name = req.get_param_value("name");
  if (const std::string bad = CheckSeed(seed); !bad.empty()) return Refuse(res, 400, bad);
  if (const std::string bad = CheckName(name); !bad.empty()) return Refuse(res, 400, bad);
  const auto entry = store_.Rank(seed, name);
  if (!entry) return Refuse(res, 404, "no win of this player on this seed");
  Answer(res, 200, Json().Add("seed", seed).Add("name", name).Add("rank", entry->rank).Add("ms", entry->ms)
                       .Add("when", entry->submitted).Add("players", store_.Players(seed)).str());
}

void Board::Health(const httplib::Request&, httplib::Response& res) {
  // Caught here, not in the exception handler, so that a failing store still gets an answer in the
  // health route's own "status" form.
  try {
    store_.Ping();
  } catch (const StoreError& e) {
    Log("store: " + std::string(e.what()));
    return Answer(res, 503, Json().Add("status", "unavailable").str());
  }
  Answer(res, 200, Json().Add("status", "ok").str());
}

void Board::Version(const httplib::Request&, httplib::Response& res) {
  Answer(res, 200, Json().Add("name", "orbivane-board").Add("version", ORBIVANE_VERSION)
                       .Add("replayformat", verifier_.formatversion()).str());
}

// ---- who is asking ---------------------------------------------------------------------------------
bool Board::Cors(const httplib::Request& req, httplib::Response& res) const {
  if (!req.has_header("Origin")) return false;
  const std::string origin = req.get_header_value("Origin");
  // The match is exact, so scheme, host and port must be spelled as in the settings.
  if (std::find(settings_.origins.begin(), settings_.origins.end(), origin) == settings_.origins.end())
    return false;
  res.set_header("Access-Control-Allow-Origin", origin);
  // The allowed origin is echoed from the request, so the answer differs by origin and a cache
  // must not share it between them.
  res.set_header("Vary", "Origin");
  if (req.method == "OPTIONS") {
    res.set_header("Access-Control-Allow-Methods", "GET, POST");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", "600");
  }
  return true;
}

std::string Board::Address(const httplib::Request& req) const {
  const auto& proxies = settings_.trustedproxies;
  if (!req.has_header("X-Forwarded-For") ||
      std::find(proxies.begin(), proxies.end(), req.remote_addr) == proxies.end())
    return req.remote_addr;
  // The last hop is the one our proxy added; anything before it came from the client.
  std::string hops = req.get_header_value("X-Forwarded-For");
  const std::size_t comma = hops.rfind(',');
  std::string last = comma == std::string::npos ? hops : hops.substr(comma + 1);
  last.erase(0, last.find_first_not_of(' '));
  last.erase(last.find_last_not_of(' ') + 1);
  // An empty or overlong last hop falls back to the peer's address, which also bounds the length
  // of the keys used for counting. A header of "a, b" gives "b".
  return last.empty() || last.size() > 64 ? req.remote_addr : last;
}

bool Board::ReadAllowed(const std::string& address) {
  if (settings_.readsperminute <= 0) return true;
  const int64_t slot = Now() / 60000;
  std::lock_guard lock(readmutex_);
  // Counts belong to one clock minute and are all dropped when it changes, which also keeps the
  // map from growing over time. The initial slot of -1 makes the first call start a fresh minute.
  if (slot != readslot_) {
    reads_.clear();
    readslot_ = slot;
  }
  auto it = reads_.find(address);
  if (it == reads_.end()) {
    // try_emplace creates the shared entry once and finds it again afterwards, so the map stops at
    // one entry above the cap. Addresses already present keep their own count.
    if (reads_.size() >= kMaxReadAddresses) it = reads_.try_emplace("(others)", 0).first;
    else it = reads_.emplace(address, 0).first;
  }
  // The current request is counted before comparing: with a limit of 600, the 600th read in a
  // minute passes and the 601st is refused.
  return ++it->second <= settings_.readsperminute;
}

}  // namespace orbivane::board
