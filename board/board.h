// board: a shared board of won games, as an HTTP service with a JSON API. Every win it keeps was
// re-simulated from its replay first (verifier.h): the time on the board is the verified one, never
// one a client typed. Storage is SQLite or PostgreSQL behind one store (store.h); the service
// keeps nothing of its own, so several instances run behind one load balancer on one database.
// Not here: the program's options (main.cpp), the re-simulation itself (game/).
//
//   Board board(*store, verifier, BoardSettings{.origins = {"https://orbivane.example"}});
//   httplib::Server server;
//   board.Install(server);
//   if (Bind(server, "127.0.0.1", 8088) > 0) server.listen_after_bind();
//
// The API (every answer JSON, every error {"error": "<one line>"}):
//   POST /api/wins   {"name": N, "replay": base64}  a win: 201 kept, 200 kept before for N, 409
//                    kept before for another name, 422 the replay is no win (and why), 400
//                    malformed, 413 too large, 429 too many from this address, 503 store down
//   GET  /api/top?seed=S&n=10          a seed's fastest players
//   GET  /api/today?n=3                the same for today's galaxy (the UTC date, "2027-01-03")
//   GET  /api/rank?seed=S&name=N       a player's rank on a seed (404 when not on it)
//   GET  /api/health, /api/version
// Limits (BoardSettings): body and replay size, frames re-simulated per request, submissions per
// address and minute (counted in the database, so for every instance at once), reads per address
// and minute (counted by each instance), read and write time-outs. A request from one of the
// trusted proxies is counted for the address its X-Forwarded-For header ends with.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "store.h"
#include "verifier.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace orbivane::board {

struct BoardSettings {
  std::vector<std::string> origins;         // pages allowed to call it from a browser (CORS)
  std::vector<std::string> trustedproxies;  // peers whose X-Forwarded-For is believed
  std::size_t maxbody = 1 << 20;            // bytes of a request body
  std::size_t maxreplay = 512 << 10;        // bytes of a replay
  int64_t maxframes = 216000;               // frames re-simulated per request: 2 hours at 30 ms
  int64_t submitsperminute = 20;            // per address, every instance together; 0: no limit
  int64_t readsperminute = 600;             // per address, per instance; 0: no limit
  int64_t maxtop = 100;                     // longest board a request gets
  int timeout_s = 5;                        // read and write time-out of a connection
  int threads = 16;                         // requests served at once (one connection each)
  std::function<int64_t()> clock;           // UTC milliseconds; the system's when empty
};

// Binds server to host:port (port 0: any free one) with a listen backlog of kBacklog connections
// (the library's own is 5, too few for a burst); the port bound, or -1.
constexpr int kBacklog = 1024;
int Bind(httplib::Server& server, const std::string& host, int port);

class Board {
 public:
  // store, verifier and log must outlive the board; log gets one line per request and per error.
  Board(Store& store, const Verifier& verifier, BoardSettings settings, std::ostream& log);
  // Adds the routes, the CORS answers, the limits and the request log to server.
  void Install(httplib::Server& server);

 private:
  void Submit(const httplib::Request& req, httplib::Response& res);
  void Top(const httplib::Request& req, httplib::Response& res);
  void Today(const httplib::Request& req, httplib::Response& res);
  void RankOf(const httplib::Request& req, httplib::Response& res);
  void Health(const httplib::Request& req, httplib::Response& res);
  void Version(const httplib::Request& req, httplib::Response& res);

  bool Cors(const httplib::Request& req, httplib::Response& res) const;
  std::string Address(const httplib::Request& req) const;
  bool ReadAllowed(const std::string& address);
  void TopOf(const std::string& seed, const httplib::Request& req, httplib::Response& res);
  void Log(const std::string& line);
  int64_t Now() const;

  Store& store_;
  const Verifier& verifier_;
  BoardSettings settings_;
  std::ostream& log_;
  std::mutex logmutex_;
  // Reads per address in the current minute (this instance only).
  std::mutex readmutex_;
  int64_t readslot_ = -1;
  std::unordered_map<std::string, int64_t> reads_;
};

}  // namespace orbivane::board
