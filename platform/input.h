// input: the frame's input as a value. The backends report what happens (keys and buttons going
// down and up, the pointer moving, the wheel, typed text, the focus, the close button) as events in
// the order it happened. Once before every frame the platform takes the frame's share of them into
// the frame's sample, an InputState: every polled query of that frame (KeyDown, MouseX, GetChar,
// ... in graphics.h), the mouse state and the modifier state (input/) read that one sample, and
// nothing pumps events halfway through a frame.
// Not here: the polled queries themselves (graphics.h), clicks and double clicks (input/mouse.h).
//
//   StepFrame(step);                 // samples (SampleInput), then runs the step: the usual way
//   SampleInput();                   // a loop of its own: once at the top of every frame
//
//   InputState kept = CurrentInput();          // capture: at the start of a step, before it reads
//   StepFrame([&] { InjectInput(kept); return step(); });   // replay: the frame reads kept instead
//
// No press is lost: a frame's share ends before an event that would hide a change already taken,
// so a key or button pressed and released between two frames reads as held in one frame and as
// released in the next, and a release acts where the pointer was when it happened.
// Threads: the frame's sample and the events waiting for the next are the window layer's: the
// thread that runs the frames only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace orbivane {

// ---- what the backends report ------------------------------------------------------------------
struct InputEvent {
  enum Kind : uint8_t { Key, Char, Move, Button, Wheel, Focus, Close };
  Kind kind = Key;
  // Key: virtual-key code 1..255 (platform/keycodes.h), b 1 down / 0 up. Char: a typed UTF-16 unit.
  // Move: the pointer at (a, b) in window pixels. Button: 1 left, 2 right, 3 middle, b 1 down / 0
  // up. Wheel: a notches, + away from the user. Focus: the window lost or regained the focus.
  // Close: the user asked to close the window. Codes out of range are ignored.
  int32_t a = 0, b = 0;
  bool operator==(const InputEvent&) const = default;
};

// ---- the frame's sample ------------------------------------------------------------------------
// One key or button going down or up, as a frame saw it.
struct InputTransition {
  enum Kind : uint8_t { Key, Button };
  Kind kind = Key;
  uint8_t code = 0;       // virtual-key code, or button 1..3
  bool down = false;
  bool letgo = false;     // let go because the window lost the focus: no release by the user
  uint8_t modifiers = 0;  // Ctrl 4 | Shift 2 | Alt 1 held just after it (a modifier key counts itself)
  int32_t x = 0, y = 0;   // the pointer then, in window pixels
  bool operator==(const InputTransition&) const = default;
};

// The input a frame reads: a plain value. The held state is what the frame's share of events left;
// transitions lists that share's key and button changes in order.
struct InputState {
  static constexpr int kQueueSize = 256;  // typed code units waiting; more are dropped
  int32_t time = 0;                      // the clock when the sample was taken
  std::vector<InputTransition> transitions;
  std::array<uint8_t, 256> keys{};       // held, by Windows virtual-key code
  std::deque<char16_t> chars;            // typed code units not yet taken (GetChar)
  int32_t mousex = 0, mousey = 0;        // the pointer in window pixels (MouseX divides by the scale)
  int32_t mousez = 0;                    // the wheel position: notches summed, + away from the user
  std::array<uint8_t, 4> buttons{};      // held: 1 left, 2 right, 3 middle
  bool closerequested = false;           // until CloseRequested reports it
  bool operator==(const InputState&) const = default;

  // Appends a typed code unit; dropped when kQueueSize are waiting.
  void Type(char16_t c);
  // Ctrl 4 | Shift 2 | Alt 1 from the left and right modifier keys held.
  int32_t Modifiers() const;
  // Sets the generic Shift, Ctrl and Alt keys (16, 17, 18) from their left and right keys.
  void MergeModifiers();
  // Applies one event, recording a key or button that changed in transitions. Focus lets go of
  // every key and button (transitions marked letgo) and empties the typed characters; the wheel
  // position and the pointer stay.
  void Apply(const InputEvent& e);
};

// ---- the events waiting for a frame ------------------------------------------------------------
// What the window system delivered since the last sample, in order. Consecutive moves merge into
// one (the last position). A frame's share (TakeFrame) ends before an event that would hide one it
// already took: the same key or button changing back, a move after a button changed (the change
// is seen where it happened), a second wheel event (the view zooms a step a frame), the focus
// changing after anything went down or up, and a key that edits text (Backspace, Delete, Enter,
// Home, End, the arrows) going down while typed characters still wait and the program reads them
// (GetChar was called since the sample before: a text field takes one a frame, so the key acts
// after them, in the order typed; a screen that reads no characters never holds keys back).
// Bound: a frame that finds more than kMaxEvents waiting takes all of them at once, in order, so the
// queue never holds much more than one sample's worth; nothing is dropped, only presses and
// releases inside such a burst may then fall into one frame.
class InputQueue {
 public:
  static constexpr std::size_t kMaxEvents = 4096;
  void Push(const InputEvent& e);
  // Applies the frame's share to in (clearing its transitions first) and keeps the rest.
  void TakeFrame(InputState& in);
  // The program read typed characters (GetChar) since the last TakeFrame.
  void CharactersRead() { reading_ = true; }
  bool empty() const { return queue_.empty(); }
  std::size_t size() const { return queue_.size(); }
  void clear() {
    queue_.clear();
    reading_ = false;
  }

 private:
  std::deque<InputEvent> queue_;
  bool reading_ = false;
};

// ---- sampling (the platform does it before every frame) ----------------------------------------
// Takes the frame's input: the backend delivers its pending events (Backend::PumpEvents), the
// frame's share of them is applied to the sample, and the sample's time is the clock now. StepFrame
// (and so RunFrames) calls it before every frame step; a program with a loop of its own calls it
// once at the top of every frame. The polled queries never sample by themselves.
void SampleInput();
// The frame's sample: what every polled query of this frame reads. Copy it right after sampling
// (before the frame reads characters or the close request) to keep the frame's input.
InputState& CurrentInput();
// Replaces the frame's sample with a kept one, from now until the next sample: call it at the start
// of a frame step (a replay does, with the samples it recorded). Counts as a sample.
void InjectInput(const InputState& sample);
// How many samples have been taken (SampleInput and InjectInput each count one). The mouse and
// modifier states (input/) follow the sample whenever this has moved.
uint32_t InputSampleCount();
// The events waiting for the next sample, for backends that deliver between frames (the browser's
// handlers) and for scripted input (the headless backend).
InputQueue& PendingInput();

}  // namespace orbivane
