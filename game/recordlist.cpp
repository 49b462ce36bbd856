// --records: the records file as text, for a terminal or a script.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "game/cli.h"
#include "game/program.h"
#include "game/records.h"

namespace orbivane {

namespace {

// Text from the file with quote, backslash and every byte outside printable ASCII escaped, so
// whatever the file holds cannot drive the terminal.
std::string Escaped(const std::string& text) {
  std::string out;
  // The byte is unsigned so that 0xc3 prints as \xc3; a negative char would widen to int and print
  // as \xffffffc3.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7e) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Quoted(const std::string& seed) { return "\"" + Escaped(seed) + "\""; }

// "2026-12-15 10:30" in local time.
std::string LocalDate(int64_t utcms) {
  // Division truncates toward zero, so a negative remainder takes one second more to round down:
  // -1500 ms gives -1 - 1 = -2 s.
  const std::time_t t = static_cast<std::time_t>(utcms / 1000 - (utcms % 1000 < 0 ? 1 : 0));
  std::tm tm{};
  char buf[32];
  // The time comes from the file unclamped, so its year may not fit a tm; localtime_r then returns
  // null.
  if (!localtime_r(&t, &tm) || std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm) == 0) {
    return "(unknown date)";
  }
  return buf;
}

// "83.45 s"
std::string Time(int32_t ms) { return ToUtf8(elapsedtext(ms)) + " s"; }

std::string PadLeft(const std::string& s, std::size_t width) {
  // Sizes are unsigned, so without the test a string longer than width would wrap to a huge count.
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

std::string PadRight(const std::string& s, std::size_t width) {
  return s + std::string(width > s.size() ? width - s.size() : 0, ' ');
}

// The widest of f(row) over rows.
template <typename Row, typename F>
std::size_t Widest(const std::vector<Row>& rows, F f) {
  std::size_t w = 0;
  for (const Row& r : rows) w = std::max(w, f(r).size());
  return w;
}

//   "hello"    83.45 s  3 wins  last won 2026-12-15 10:30
void PrintBests(const std::vector<SeedBest>& bests, std::ostream& out) {
  auto seed = [](const SeedBest& b) { return Quoted(b.seed); };
  auto time = [](const SeedBest& b) { return Time(b.ms); };
  auto count = [](const SeedBest& b) { return std::to_string(b.wins); };
  // Widths need every row before the first is printed. They count bytes, which equal columns for
  // the seeds because Escaped leaves only printable ASCII.
  const std::size_t ws = Widest(bests, seed), wt = Widest(bests, time), wc = Widest(bests, count);
  for (const SeedBest& b : bests) {
    out << PadRight(seed(b), ws) << "  " << PadLeft(time(b), wt) << "  " << PadLeft(count(b), wc)
        << (b.wins == 1 ? " win   " : " wins  ") << "last won " << LocalDate(b.last) << "\n";
  }
}

//    83.45 s  2026-12-15 10:30  version 1.0.0  best
void PrintWins(const std::vector<Win>& wins, std::ostream& out) {
  // The best is the fastest; of equal times, the first one played (the last listed).
  std::size_t best = 0;
  // With <= a later equal time takes over: 900, 800, 800 moves best from 0 to 1 to 2. An empty
  // list leaves best at 0, which is then never used as an index.
  for (std::size_t i = 1; i < wins.size(); ++i)
    if (wins[i].ms <= wins[best].ms) best = i;
  auto time = [](const Win& w) { return Time(w.ms); };
  auto version = [](const Win& w) { return "version " + Escaped(w.version); };
  const std::size_t wt = Widest(wins, time), wv = Widest(wins, version);
  for (std::size_t i = 0; i < wins.size(); ++i) {
    const Win& w = wins[i];
    std::string line = PadLeft(time(w), wt) + "  " + LocalDate(w.when) + "  " + PadRight(version(w), wv);
    if (i == best) line += "  best";
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  }
}

}  // namespace

// Returns 0 when the list was read, even if empty, and 1 on failure; errors go to err, so out
// carries only the listing.
int ListRecords(const std::filesystem::path& file, const std::optional<std::string>& seed,
                std::ostream& out, std::ostream& err) {
  const std::string key = seed ? ToUtf8(LowerCase(FromUtf8(*seed))) : "";
  std::string why;
  std::unique_ptr<RecordStore> store = RecordStore::OpenToRead(file, &why);
  // OpenToRead gives null with an empty why when it finds no file; that counts as no wins, not as
  // a failure.
  if (!store && !why.empty()) {
    err << "orbivane: --records: " << why << "\n";
    return 1;
  }
  if (seed) {
    // Empty optional means the query failed, empty vector means no wins. A null store yields the
    // vector, so store is non-null wherever lasterror() is called below.
    std::optional<std::vector<Win>> wins = store ? store->Wins(key) : std::vector<Win>{};
    if (!wins) {
      err << "orbivane: --records: " << file.string() << ": " << store->lasterror() << "\n";
      return 1;
    }
    if (wins->empty()) out << "No wins recorded for seed " << Quoted(key) << ".\n";
    PrintWins(*wins, out);
    return 0;
  }
  // The same distinction as for one seed: only a failed query leaves bests without a value.
  std::optional<std::vector<SeedBest>> bests = store ? store->Bests() : std::vector<SeedBest>{};
  if (!bests) {
    err << "orbivane: --records: " << file.string() << ": " << store->lasterror() << "\n";
    return 1;
  }
  if (bests->empty()) out << "No wins recorded yet.\n";
  PrintBests(*bests, out);
  return 0;
}

}  // namespace orbivane
