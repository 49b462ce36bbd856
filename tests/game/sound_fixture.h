// A game played so that every event a player hears happens, in a known order: a click on a world
// the player cannot afford yet, two buys, a world joining by itself and the win. On the prism of
// game_fixture.h the player starts with worlds 0, 1 and 2; world 3 is refused, then bought with
// red, world 4 bought with green, and world 5, then surrounded, joins at the next tick. Each frame
// runs as App::Step runs a game's: the frame, then its events' sounds.
#pragma once

#include <functional>
#include <vector>

#include "game/feedback.h"
#include "game_fixture.h"

namespace orbivane::testing {

struct EventFrame {
  int frame = 0;  // counted from 0
  std::vector<GameEvent> events;
};

// before(frame) runs before each frame; the frames with events come back in order.
inline std::vector<EventFrame> PlayEveryEvent(HeadlessBackend& h, const std::function<void(int)>& before = {}) {
  auto galaxy = std::make_shared<map>();
  std::vector<Ref<world>> w = Prism(*galaxy);
  game g(galaxy);
  std::vector<EventFrame> seen;
  int frame = 0;
  auto step = [&] {
    if (before) before(frame);
    StepFrame([&g] {
      g.frame();
      PlayEvents(g.events);
      return true;
    });
    if (!g.events.empty()) seen.push_back({frame, g.events});
    ++frame;
  };
  // Where world i sits on an 800 x 600 screen at zoom 1, in window pixels.
  auto click = [&](int i) {
    h.SetMouse(400 + static_cast<int>(w[i]->x), 300 + static_cast<int>(w[i]->y));
    h.SetButton(1, true);
    step();
    h.SetButton(1, false);
    step();
  };
  for (int i = 0; i < 3; ++i) step();
  click(3);  // 30 red wanted, a few in stock
  for (int i = 0; i < 6; ++i) step();
  g.you->resource = {30, 0, 0};
  click(3);
  for (int i = 0; i < 6; ++i) step();
  g.you->resource = {0, 30, 0};
  click(4);
  for (int i = 0; i < 40 && !g.won; ++i) step();
  for (int i = 0; i < 30; ++i) step();  // the win's sound plays out
  return seen;
}

// The events of the frames seen, one after another.
inline std::vector<GameEvent> Flatten(const std::vector<EventFrame>& frames) {
  std::vector<GameEvent> all;
  for (const EventFrame& f : frames) all.insert(all.end(), f.events.begin(), f.events.end());
  return all;
}

}  // namespace orbivane::testing
