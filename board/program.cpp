/*
 * Turns the command line and the environment into settings, then runs the board's HTTP service
 * until a signal stops it. RunBoard goes through its steps in a fixed order: parse, block the stop
 * signals, open the store, install the board on the server, bind, and only then start the thread
 * that waits for a signal. Parse ends the process itself on a usage mistake, so RunBoard has no
 * such case to handle.
 */
#include "board/program.h"

#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "orbivane/version.h"

namespace {

using namespace orbivane::board;

const char* Usage() {
  return "usage: orbivane-board [--db FILE|postgresql://...] [--listen HOST:PORT]\n"
         "                      [--origin URL]... [--trust-proxy ADDRESS]... [--threads N]\n"
         "                      [--submits-per-minute N] [--reads-per-minute N]\n"
         "                      [--max-replay BYTES] [--max-frames N]\n"
         "       orbivane-board --help | --version\n"
         "The database is --db, else $ORBIVANE_BOARD_DB, else board.sqlite; it listens on\n"
         "127.0.0.1:8088 unless told otherwise (port 0: any free one).\n";
}

struct Options {
  std::string db;
  std::string host = "127.0.0.1";
  int port = 8088;
  BoardSettings settings;
  StoreSettings store;
};

// A whole match or nothing: "12x", "+5" and an empty text fail, and *out is then left as it was.
bool Number(const std::string& text, int64_t lo, int64_t hi, int64_t* out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// HOST:PORT, or [IPv6]:PORT.
bool Listen(const std::string& text, Options* o) {
  // The last colon parts host and port, so "[::1]:8088" gives "::1" and 8088. A text such as
  // ":8088" has no host and is refused.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  int64_t port;
  if (host.empty() || !Number(text.substr(colon + 1), 0, 65535, &port)) return false;
  o->host = host;
  o->port = static_cast<int>(port);
  return true;
}

// The options; exits with status 2 after a usage mistake, 0 after --help or --version.
Options Parse(int argc, char** argv) {
  Options o;
  // Read first, so that --db replaces it; a variable set to nothing counts as unset.
  if (const char* db = std::getenv("ORBIVANE_BOARD_DB"); db && *db) o.db = db;
  auto fail = [](const std::string& why) {
    std::cerr << "orbivane-board: " << why << "\n" << Usage();
    std::exit(2);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") std::cout << Usage(), std::exit(0);
    if (arg == "--version") std::cout << "orbivane-board " << ORBIVANE_VERSION << "\n", std::exit(0);
    // An option with a value needs a place here and in the chain below: missing here it is
    // unknown, missing there its value is dropped silently.
    static const std::vector<std::string> kTakeValues = {
        "--db", "--listen", "--origin", "--trust-proxy", "--threads", "--submits-per-minute",
        "--reads-per-minute", "--max-replay", "--max-frames"};
    if (std::find(kTakeValues.begin(), kTakeValues.end(), arg) == kTakeValues.end())
      fail(arg.starts_with("-") ? "unknown option " + arg : "unknown argument " + arg);
    if (i + 1 >= argc) fail(arg + " needs a value");
    const std::string value = argv[++i];
    int64_t n = 0;
    auto number = [&](int64_t lo, int64_t hi) {
      if (!Number(value, lo, hi, &n)) fail(arg + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
      return n;
    };
    if (arg == "--db") o.db = value;
    else if (arg == "--listen") { if (!Listen(value, &o)) fail("--listen takes HOST:PORT, e.g. 127.0.0.1:8088"); }
    else if (arg == "--origin") o.settings.origins.push_back(value);
    else if (arg == "--trust-proxy") o.settings.trustedproxies.push_back(value);
    else if (arg == "--threads") o.settings.threads = static_cast<int>(number(1, 1024));
    else if (arg == "--submits-per-minute") o.settings.submitsperminute = number(0, 1000000000);
    else if (arg == "--reads-per-minute") o.settings.readsperminute = number(0, 1000000000);
    else if (arg == "--max-replay") o.settings.maxreplay = static_cast<std::size_t>(number(1024, 64 << 20));
    else if (arg == "--max-frames") o.settings.maxframes = number(1, 100000000);
  }
  if (o.db.empty()) o.db = "board.sqlite";
  // Base64 makes 4 characters of every 3 bytes: a limit of 3000000 gives 4000000 + 4096 = 4004096.
  // The 4096 also covers the at most 2 bytes that the division drops.
  o.settings.maxbody = o.settings.maxreplay / 3 * 4 + 4096;  // the replay in base64 and a name
  o.store.connections = o.settings.threads;
  return o;
}

}  // namespace

namespace orbivane::board {

int RunBoard(int argc, char** argv, const Verifier& verifier) {
  const Options o = Parse(argc, argv);
  // SIGTERM and SIGINT end the service from a thread of their own, once every thread blocks them.
  sigset_t stops;
  // Has to come before the store, the server or a thread is made: threads inherit the mask, and
  // one that left SIGTERM unblocked could take it and end the process, past sigwait.
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  // Otherwise writing to a client that has gone could kill the process.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Store> store;
  try {
    store = Store::Open(o.db, o.store);
  } catch (const StoreError& e) {
    std::cerr << "orbivane-board: " << e.what() << "\n";
    return 1;
  }
  Board board(*store, verifier, o.settings, std::clog);
  httplib::Server server;
  board.Install(server);
  // Bound before the stopper starts: the return below would otherwise destroy a thread still
  // joinable, which terminates the program.
  const int port = Bind(server, o.host, o.port);
  if (port < 0) {
    std::cerr << "orbivane-board: cannot listen on " << o.host << ":" << o.port << "\n";
    return 1;
  }
  std::thread stopper([&server, &stops] {
    int sig = 0;
    sigwait(&stops, &sig);
    server.stop();
  });
  const bool v6 = o.host.find(':') != std::string::npos;
  std::clog << "orbivane-board " << ORBIVANE_VERSION << ": serving http://" << (v6 ? "[" : "") << o.host
            << (v6 ? "]:" : ":") << port
            << "/ from " << store->name() << std::endl;
  const bool ok = server.listen_after_bind();
  // When serving ended without a signal the stopper still sits in sigwait; this sends it one so
  // that join can return.
  if (!ok) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  std::clog << "orbivane-board: stopped" << std::endl;
  return ok ? 0 : 1;
}

}  // namespace orbivane::board
