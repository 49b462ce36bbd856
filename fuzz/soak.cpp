// orbivane_soak: the whole game on the headless backend for a long stretch of virtual time (a day by
// default), played by a random but reproducible script: seeds typed, edited, cut and pasted or left
// blank, Enter, clicks on worlds and beside them, right-button drags, the wheel, the middle button,
// Escape back to the prompt, focus changes and idle pauses. The clock starts two hours before the
// 32-bit wrap, so the run crosses it. Memory in use is sampled at every percent of the run; the run
// fails when the last 90 % ever holds more than the first 10 % did (plus a small allowance), or when
// LeakSanitizer finds a leak.
// The records are on, in a folder of the soak's own: the player leaves a game only once it has won
// it, so every game writes a win, and at the end the file must read back whole with every win the
// player saw. --no-records plays without them, leaving games at any time.
//
//   orbivane_soak [HOURS [SEED [--no-records]]]        e.g. orbivane_soak 24 1
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "game/app.h"
#include "game/program.h"
#include "platform/graphics.h"
#include "backends/headless/headless.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#endif
#ifdef SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

using namespace orbivane;

namespace {

// Growth allowed over the first tenth's peak: allocator rounding and a longer seed text.
constexpr int64_t kAllowance = 64 * 1024;

// Bytes the program holds right now (the sanitizer's count when there is one, else malloc's).
int64_t BytesInUse() {
#ifdef SOAK_ASAN
  return int64_t(__sanitizer_get_current_allocated_bytes());
#else
  return int64_t(mallinfo2().uordblks);
#endif
}

int64_t ResidentKiB() {
  std::ifstream f("/proc/self/statm");
  int64_t pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * 4;
}

enum Key { kBack = 8, kEnter = 13, kShift = 160, kCtrl = 162, kEscape = 27, kLeft = 37, kRight = 39 };

class Player {
 public:
  // finish: leave a game only once it is won.
  Player(HeadlessBackend& h, uint64_t seed, uint32_t total_ms, bool finish)
      : h_(h), rng_(seed), total_(total_ms), finish_(finish) {
    start_ = uint32_t(h.clock);
  }

  // After every presented frame: take stock, then decide what the hands do before the next one.
  void OnFrame() {
    ++frames_;
    const uint32_t elapsed = uint32_t(h_.clock) - start_;
    Sample(elapsed);
    if (closing_) return;
    if (elapsed >= total_) {
      ReleaseAll();
      h_.RequestClose();
      closing_ = true;
      return;
    }
    Release();
    const bool in_game = InGame();
    if (in_game && !was_in_game_) ++games_;
    was_in_game_ = in_game;
    if (in_game) PlayGame();
    else TypeSeed();
    if (Chance(1, 20000)) h_.ChangeFocus();
    // Now and then the player walks away for a while.
    if (Chance(1, 5000)) h_.clock = int32_t(uint32_t(h_.clock) + Between(1000, 300000));
  }

  void Report(double seconds, bool leaks) const {
    std::printf("soak: %.1f h of virtual time in %.0f s of real time: %" PRId64 " frames, %" PRId64
                " games, %" PRId64 " clicks on worlds, %" PRId64 " games won\n",
                double(total_) / 3600000.0, seconds, frames_, games_, world_clicks_, wins_);
    std::printf("memory in use: %" PRId64 " KiB at 10 %%, %" PRId64 " KiB at 100 %%; peak %" PRId64
                " KiB over the first 10 %%, %" PRId64 " KiB over the last 90 %%\n",
                at10_ / 1024, at100_ / 1024, early_peak_ / 1024, late_peak_ / 1024);
    std::printf("resident set: %" PRId64 " KiB at 10 %%, %" PRId64 " KiB at 100 %%\n", rss10_, rss100_);
    std::printf("LeakSanitizer: %s\n",
#ifdef SOAK_ASAN
                leaks ? "LEAKS (report above)" : "no leaks"
#else
                "not in this build"
#endif
    );
  }

  bool Flat() const { return late_peak_ <= early_peak_ + kAllowance; }
  int64_t wins() const { return wins_; }

 private:
  bool Chance(int num, int den) { return std::uniform_int_distribution<int>(1, den)(rng_) <= num; }
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // At every percent of the run (a pause may skip a few): the first sample at or past 10 % closes
  // the early window, the last one is the 100 % figure.
  void Sample(uint32_t elapsed) {
    const int percent = int(std::min<uint64_t>(100, uint64_t(elapsed) * 100 / total_));
    if (percent <= last_percent_) return;
    last_percent_ = percent;
    const int64_t bytes = BytesInUse();
    if (!early_done_) {
      early_peak_ = std::max(early_peak_, bytes);
      if (percent >= 10) early_done_ = true, at10_ = bytes, rss10_ = ResidentKiB();
    } else {
      late_peak_ = std::max(late_peak_, bytes);
    }
    at100_ = bytes, rss100_ = ResidentKiB();
    if (percent / 10 > last_decile_) {
      last_decile_ = percent / 10;
      std::fprintf(stderr, "  %3d %%: %" PRId64 " frames, %" PRId64 " games, %" PRId64 " KiB in use\n",
                   percent, frames_, games_, bytes / 1024);
    }
  }

  // The heads-up display's top panel is drawn only in a game.
  bool InGame() const {
    for (const DrawCommand& c : h_.lastframe)
      if (c.kind == DrawKind::Rect && c.x == 0 && c.y == 0 && c.w == 180 && c.h == 92) return true;
    return false;
  }

  // ---- keys and buttons held for a few frames ----
  void Hold(int key, int frames) {
    h_.SetKey(key, true);
    held_keys_.push_back({frames_ + frames, key});
  }
  void Tap(int key, std::initializer_list<int> mods = {}) {
    for (int m : mods) Hold(m, 1);
    Hold(key, 1);
  }
  void Release() {
    auto due = [&](const std::pair<int64_t, int>& k) { return k.first <= frames_; };
    for (auto& k : held_keys_)
      if (due(k)) h_.SetKey(k.second, false);
    held_keys_.erase(std::remove_if(held_keys_.begin(), held_keys_.end(), due), held_keys_.end());
    if (left_up_at_ && *left_up_at_ <= frames_) h_.SetButton(1, false), left_up_at_.reset();
    if (middle_up_at_ && *middle_up_at_ <= frames_) h_.SetButton(3, false), middle_up_at_.reset();
  }
  void ReleaseAll() {
    for (auto& k : held_keys_) h_.SetKey(k.second, false);
    held_keys_.clear();
    for (int b = 1; b <= 3; ++b) h_.SetButton(b, false);
    dragging_ = 0;
  }

  // ---- the seed prompt ----
  void TypeSeed() {
    if (Chance(1, 8)) {
      static const char16_t kOdd[] = {u'\u00e9', 255, 10, 9, 127, u'\u20ac'};
      const bool odd = Chance(1, 30);
      h_.Type(String(1, odd ? kOdd[Between(0, 5)] : char16_t(Between(32, 126))));
    }
    if (Chance(1, 40)) Tap(kBack);
    if (Chance(1, 60)) Tap(Chance(1, 2) ? kLeft : kRight, Chance(1, 3) ? std::initializer_list<int>{kShift}
                                                                        : std::initializer_list<int>{});
    if (Chance(1, 150)) Tap(std::vector<int>{'A', 'C', 'V', 'X', 'Z', 'Y'}[Between(0, 5)], {kCtrl});
    if (Chance(1, 200)) Tap(kEscape);  // the prompt ignores it
    if (Chance(1, 120)) {
      // Enter, now and then on a blank field (a seed from the clock).
      if (Chance(1, 6)) Tap('A', {kCtrl}), Hold(kBack, 2);
      Hold(kEnter, Between(1, 3));
    }
  }

  // ---- a game ----
  void PlayGame() {
    const DrawCommand* target = PickWorld();
    if (Chance(1, 6) && target) {  // aim at a world and click it
      h_.SetMouse(int(target->x + target->w / 2), int(target->y + target->h / 2));
      if (!left_up_at_) h_.SetButton(1, true), left_up_at_ = frames_ + Between(1, 3), ++world_clicks_;
    } else if (Chance(1, 30)) {  // anywhere
      h_.SetMouse(Between(-20, 1800), Between(-20, 980));
      if (!left_up_at_) h_.SetButton(1, true), left_up_at_ = frames_ + 1;
    }
    // Right-button drags over a few frames.
    if (dragging_ > 0) {
      h_.SetMouse(mx_ += Between(-40, 40), my_ += Between(-40, 40));
      if (--dragging_ == 0) h_.SetButton(2, false);
    } else if (Chance(1, 150)) {
      mx_ = Between(0, 1700), my_ = Between(0, 900);
      h_.SetMouse(mx_, my_);
      h_.SetButton(2, true);
      dragging_ = Between(2, 40);
    }
    if (Chance(1, 60)) h_.Wheel(Between(-3, 3));
    if (Chance(1, 800) && !middle_up_at_) h_.SetButton(3, true), middle_up_at_ = frames_ + 1;
    if (Chance(1, 3000)) Tap(std::vector<int>{'A', 13, 8, 32}[Between(0, 3)]);
    CountWin();
    // A game lasts minutes on average, now and then much longer.
    const bool may_leave = !finish_ || won_game_ == games_;
    if (Chance(1, long_game_ ? 60000 : 6000) && may_leave) Hold(kEscape, Between(1, 4)), long_game_ = Chance(1, 10);
  }

  // A world disc of the last frame (discs are the ovals that are not white owner rings).
  const DrawCommand* PickWorld() {
    discs_.clear();
    for (const DrawCommand& c : h_.lastframe)
      if (c.kind == DrawKind::Oval && !(c.state.r == 255 && c.state.g == 255 && c.state.b == 255))
        discs_.push_back(&c);
    if (discs_.empty()) return nullptr;
    return discs_[std::size_t(Between(0, int(discs_.size()) - 1))];
  }

  // Every disc ringed: the player owns the galaxy. Counted once per game.
  void CountWin() {
    int rings = 0;
    for (const DrawCommand& c : h_.lastframe)
      rings += c.kind == DrawKind::Oval && c.state.r == 255 && c.state.g == 255 && c.state.b == 255;
    const bool won = !discs_.empty() && rings == int(discs_.size());
    if (won && won_game_ != games_) ++wins_, won_game_ = games_;
  }

  HeadlessBackend& h_;
  std::mt19937_64 rng_;
  uint32_t total_, start_ = 0;
  bool finish_;
  bool closing_ = false, was_in_game_ = false, long_game_ = false;
  int64_t frames_ = 0, games_ = 0, world_clicks_ = 0, wins_ = 0, won_game_ = -1;
  std::vector<std::pair<int64_t, int>> held_keys_;
  std::optional<int64_t> left_up_at_, middle_up_at_;
  int dragging_ = 0, mx_ = 0, my_ = 0;
  std::vector<const DrawCommand*> discs_;
  int last_percent_ = -1, last_decile_ = -1;
  bool early_done_ = false;
  int64_t at10_ = 0, at100_ = 0, early_peak_ = 0, late_peak_ = 0, rss10_ = 0, rss100_ = 0;
};

// The records, kept as the game keeps them, in a folder of the soak's own that goes at the end.
class SoakRecords {
 public:
  ~SoakRecords() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  bool Open() {
    std::string dir = (std::filesystem::temp_directory_path() / "orbivane-soak-XXXXXX").string();
    if (!mkdtemp(dir.data())) return false;
    dir_ = dir;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    OpenRecords(std::cerr);
    return program().records != nullptr;
  }
  // Closes the store, then reads the file back: it must be whole and hold every win the player saw.
  bool Check(int64_t wins) {
    program().records.reset();  // the wins still waiting are written, then the file is closed
    std::string why;
    auto store = RecordStore::OpenToRead(RecordsPath(), &why);
    auto bests = store ? store->Bests() : std::nullopt;
    int64_t kept = 0;
    for (const SeedBest& b : bests ? *bests : std::vector<SeedBest>{}) kept += b.wins;
    std::printf("records: %" PRId64 " wins kept of %" PRId64 " won, over %zu seeds%s%s\n", kept, wins,
                bests ? bests->size() : 0, why.empty() ? "" : "; ", why.c_str());
    return bests && kept == wins;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace

int main(int argc, char** argv) {
  const double hours = argc > 1 ? std::atof(argv[1]) : 24.0;
  const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const bool records = !(argc > 3 && std::string(argv[3]) == "--no-records");
  if (!(hours > 0 && hours <= 500) || (argc > 3 && records) || argc > 4) {
    std::fprintf(stderr, "usage: orbivane_soak [HOURS (0..500] [SEED [--no-records]]]\n");
    return 2;
  }
  HeadlessBackend& h = InstallHeadless();
  h.modes = {{1920, 1080, 32, 60}};
  h.clock = int32_t(uint32_t(INT32_MAX) - 2u * 3600u * 1000u);  // two hours before the wrap
  std::string why;
  if (!StartUp(&why)) {
    std::fprintf(stderr, "orbivane_soak: %s\n", why.c_str());
    return 1;
  }
  SoakRecords kept;
  if (records && !kept.Open()) {
    std::fprintf(stderr, "orbivane_soak: the records do not open\n");
    return 1;
  }
  Player player(h, seed, uint32_t(hours * 3600.0 * 1000.0), records);
  h.onframe = [&player](HeadlessBackend&) { player.OnFrame(); };

  const auto began = std::chrono::steady_clock::now();
  {
    App app;
    RunFrames([&app] { return app.Step(); });  // until the player closes the window
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  h.onframe = nullptr;

  const bool whole = !records || kept.Check(player.wins());
  bool leaks = false;
#ifdef SOAK_ASAN
  leaks = __lsan_do_recoverable_leak_check() != 0;
#endif
  player.Report(seconds, leaks);
  const bool flat = player.Flat();
  std::printf("memory: %s\n", flat ? "flat" : "GREW over the last 90 %");
  return flat && !leaks && whole ? 0 : 1;
}
