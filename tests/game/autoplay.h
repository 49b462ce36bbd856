// A scripted player for the headless backend, as a patient person plays: it zooms out until the
// galaxy fits, drags the view a little, then moves the pointer over to the first world it can
// afford, a few pixels a frame, and clicks it (press, then release the frame after); between
// purchases the pointer rests. The replay tests and the re-simulation benchmark record its games.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "backends/headless/headless.h"
#include "game/app.h"
#include "game/gamescreen.h"
#include "game/program.h"
#include "platform/graphics.h"

namespace orbivane::testing {

class Autoplay {
 public:
  // rest: frames the player waits after each click before it looks for the next world to buy.
  Autoplay(HeadlessBackend& h, game& g, int rest = 0) : h_(h), g_(g), rest_(rest) {}

  // Scripts the input of the next frame from the game as the last frame left it.
  void Script() {
    ++frame_;
    if (frame_ <= 5) return h_.Wheel(-1);  // towards the user: zoom out a step a frame
    if (frame_ == 6) return Point(GraphicsWidth() / 2, GraphicsHeight() / 2), h_.SetButton(2, true);
    if (frame_ <= 10) return Point(x_ + 10, y_ + 5);
    if (frame_ == 11) return h_.SetButton(2, false);
    if (pressed_) {
      pressed_ = false;
      waiting_ = rest_;
      return h_.SetButton(1, false);
    }
    if (waiting_ > 0) {
      --waiting_;
      return;
    }
    const Ref<world> target = Affordable();
    if (!target) return;
    const int tx = static_cast<int>(target->x * g_.view->zoom + g_.view->originx());
    const int ty = static_cast<int>(target->y * g_.view->zoom + g_.view->originy());
    if (tx == x_ && ty == y_) {
      pressed_ = true;
      return h_.SetButton(1, true);
    }
    Point(x_ + std::clamp(tx - x_, -kStep, kStep), y_ + std::clamp(ty - y_, -kStep, kStep));
  }

  // Frames until the game is won (the frame that sees it included), each run by step (the game's
  // frame by default; an App's Step for the whole program); false after limit frames.
  bool PlayToWin(int limit, const std::function<bool()>& step = nullptr) {
    for (int i = 0; i < limit && !g_.won; ++i) {
      Script();
      StepFrame(step ? step : [this] {
        g_.frame();
        return true;
      });
    }
    return g_.won;
  }

 private:
  static constexpr int kStep = 23;  // pixels a frame along each axis

  void Point(int x, int y) {
    x_ = x, y_ = y;
    h_.SetMouse(x, y);
  }

  // The first world, in list order, that the player can buy now.
  Ref<world> Affordable() const {
    for (const auto& w : g_.galaxy->worlds) {
      const std::vector<int32_t> cost = w->getcost(g_.you);
      if (cost.empty()) continue;
      bool paid = true;
      for (int i = 0; i < 3; ++i) paid = paid && cost[static_cast<std::size_t>(i)] <= g_.you->resource[static_cast<std::size_t>(i)];
      if (paid) return w;
    }
    return nullptr;
  }

  HeadlessBackend& h_;
  game& g_;
  int rest_ = 0, waiting_ = 0;
  int frame_ = 0;
  int x_ = 0, y_ = 0;
  bool pressed_ = false;
};

// The scripted player's game on seed, played through the program's game screen to its win on the
// headless backend installed (its window open); the game, its replay in game::replay().
inline Ref<game> PlayedWin(HeadlessBackend& h, const String& seed, int limit = 20000, int rest = 0) {
  App app(PlayScreen(seed));
  StepFrame([&app] { return app.Step(); });
  const Ref<game> g = app.current();
  if (!g) return nullptr;
  Autoplay bot(h, *g, rest);
  bot.PlayToWin(limit, [&app] { return app.Step(); });
  return g;
}

}  // namespace orbivane::testing
