// stopwatch's frames, apart from its window so that its test can run them on the headless backend.
#pragma once

#include <cstdint>
#include <vector>

#include "font/font.h"
#include "input/keys.h"

class Stopwatch {
 public:
  static constexpr int kWidth = 480, kHeight = 300;
  static constexpr int kDigitScale = 4;  // the time is drawn four times the font's size

  Stopwatch();  // loads the embedded font
  // One frame: the keys, then the drawing; false once the window is to close.
  bool Frame();

  int32_t elapsed() const;  // milliseconds, as the frame shows them
  bool running() const { return running_; }
  const std::vector<int32_t>& laps() const { return laps_; }

 private:
  void Update();
  void Draw() const;

  orbivane::Ref<orbivane::Font> font_;
  orbivane::Ref<orbivane::Key> startstop_, lap_, reset_;
  bool running_ = false;
  int32_t started_ = 0;  // ClockMillis when the current run started
  int32_t banked_ = 0;   // milliseconds of the runs before it
  int32_t now_ = 0;      // ClockMillis at this frame's update
  std::vector<int32_t> laps_;
};

// "12.34": seconds with hundredths.
orbivane::String Seconds(int32_t ms);
