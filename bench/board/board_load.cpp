// The board under load on loopback: verified submissions kept per second (each a game the board
// re-plays in full), then the latency of reads (a seed's top ten and a player's rank, half each),
// on SQLite and, when run under postgres.py (tests/board/postgres.py run -- ...), on PostgreSQL
// too, side by side.
//
//   board_load [--clients N] [--submissions N] [--reads N] [--threads N] [--seeds N] [--names N]
//
// Each client is a keep-alive connection of its own; the board serves from the same process on a
// thread pool of --threads, as orbivane-board does, with its limits lifted for the one address.
#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/board/load_replays.h"
#include "board/board.h"
#include "boardlink/encoding.h"
#include "boardlink/json.h"

namespace {

using namespace orbivane::board;
using Clock = std::chrono::steady_clock;

struct Options {
  int clients = 16, threads = 16;
  int submissions = 4000, reads = 20000;
  int seeds = 5, names = 500;  // the wins spread over this many seeds and players
};

struct Figures {
  double submitspersecond = 0;
  int kept = 0, refused = 0;
  double readspersecond = 0, p50 = 0, p99 = 0, max = 0;  // milliseconds
};

std::string PostgresUrl() {
  const char* state = std::getenv("ORBIVANE_TEST_POSTGRES");
  if (!state) return {};
  FILE* f = std::fopen(state, "r");
  if (!f) return {};
  char text[4096] = {};
  std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  const std::string s = text;
  const std::size_t at = s.find("\"url\": \"");
  return at == std::string::npos ? "" : s.substr(at + 8, s.find('"', at + 8) - at - 8);
}

// Runs fn(client, i) for i = 0 .. count - 1, spread over the clients; the seconds it took.
template <typename Fn>
double Spread(int port, int clients, int count, Fn fn) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30, 0);
      for (int i; (i = next++) < count;) fn(client, i);
    });
  for (auto& t : threads) t.join();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int64_t frames = 0;  // frames a submission re-simulates, on average

Figures Load(const std::string& db, const Options& o) {
  auto store = Store::Open(db, {.connections = o.threads, .timeout_ms = 5000});
  const LoadReplays replays(o.submissions, o.seeds);
  frames = replays.frames();
  BoardSettings settings;
  settings.submitsperminute = 0;
  settings.readsperminute = 0;
  settings.threads = o.threads;
  std::ofstream quiet("/dev/null");
  Board board(*store, replays.verifier(), settings, quiet);
  httplib::Server server;
  board.Install(server);
  server.set_logger([](const httplib::Request&, const httplib::Response&) {});
  const int port = Bind(server, "127.0.0.1", 0);
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();

  Figures f;
  std::atomic<int> kept{0}, refused{0};
  const double submitting = Spread(port, o.clients, o.submissions, [&](httplib::Client& c, int i) {
    const std::string body = Json().Add("name", "p" + std::to_string(i % o.names)).Add("replay", Base64Encode(replays.replay(i))).str();
    const auto r = c.Post("/api/wins", body, "application/json");
    (r && r->status == 201 ? kept : refused)++;
  });
  f.kept = kept, f.refused = refused;
  f.submitspersecond = kept / submitting;

  std::vector<double> latencies(static_cast<std::size_t>(o.reads));
  const double reading = Spread(port, o.clients, o.reads, [&](httplib::Client& c, int i) {
    const std::string seed = replays.seed(i);
    const std::string path = i % 2 ? "/api/top?n=10&seed=" + seed : "/api/rank?seed=" + seed + "&name=p" + std::to_string(i % o.names);
    const auto start = Clock::now();
    const auto r = c.Get(path);
    latencies[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!r || (r->status != 200 && r->status != 404)) refused++;
  });
  f.refused = refused;
  f.readspersecond = o.reads / reading;
  std::sort(latencies.begin(), latencies.end());
  f.p50 = latencies[latencies.size() / 2];
  f.p99 = latencies[latencies.size() * 99 / 100];
  f.max = latencies.back();
  server.stop();
  serving.join();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    const int v = std::atoi(argv[i + 1]);
    if (arg == "--clients") o.clients = v;
    else if (arg == "--submissions") o.submissions = v;
    else if (arg == "--reads") o.reads = v;
    else if (arg == "--threads") o.threads = v;
    else if (arg == "--seeds") o.seeds = v;
    else if (arg == "--names") o.names = v;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("board-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::pair<std::string, Figures>> rows;
  rows.emplace_back("SQLite", Load((dir / "board.sqlite").string(), o));
  if (const std::string pg = PostgresUrl(); !pg.empty()) rows.emplace_back("PostgreSQL", Load(pg, o));
  std::filesystem::remove_all(dir);

  std::printf("%d clients, %d board threads, %d submissions over %d seeds and %d names (%s, %lld frames each),"
              " %d reads\n", o.clients, o.threads, o.submissions, o.seeds, o.names, LoadReplays::kind(),
              static_cast<long long>(frames), o.reads);
  std::printf("%-11s %14s %9s %12s %9s %9s %9s\n", "store", "submissions/s", "refused", "reads/s", "p50 ms", "p99 ms", "max ms");
  for (const auto& [name, f] : rows)
    std::printf("%-11s %14.0f %9d %12.0f %9.2f %9.2f %9.2f\n", name.c_str(), f.submitspersecond, f.refused,
                f.readspersecond, f.p50, f.p99, f.max);
  for (const auto& [name, f] : rows)
    if (f.refused != 0) return 1;
}
