/*
 * Stands in for a window: the input helpers write straight into the state CurrentInput returns,
 * while Present and SleepMillis only record what they are given and advance counters. Test
 * callbacks run inside Present and PumpEvents and can script the next input from there.
 */
#include "backends/headless/headless.h"

#include "runtime/arith.h"

namespace orbivane {

InputState& HeadlessBackend::input() { return CurrentInput(); }

void HeadlessBackend::SetKey(int code, bool down) {
  // Codes outside 1 to 255 are dropped silently.
  if (code >= 1 && code <= 255) input().keys[code] = down ? 1 : 0;
}

void HeadlessBackend::Type(const String& text) {
  for (char16_t c : text) input().Type(c);
}

void HeadlessBackend::SetMouse(int x, int y) {
  input().mousex = x;
  input().mousey = y;
}

void HeadlessBackend::SetButton(int button, bool down) {
  if (button >= 1 && button <= 3) input().buttons[button] = down ? 1 : 0;
}

void HeadlessBackend::Wheel(int notches) { input().mousez += notches; }
void HeadlessBackend::ChangeFocus() { input().FocusChanged(); }
void HeadlessBackend::RequestClose() { input().closerequested = true; }

bool HeadlessBackend::OpenWindow(int width, int height, const String& t) {
  if (!canopen) return false;
  windoww = width;
  windowh = height;
  title = t;
  return true;
}

void HeadlessBackend::Present(const DrawList& frame, int scale) {
  ++frames;
  lastframe = frame;
  lastscale = scale;
  if (keepframes) framesdrawn.push_back(frame);
  // Runs last, so the callback already sees this frame in frames, lastframe and lastscale.
  if (onframe) onframe(*this);
}

void HeadlessBackend::PumpEvents(InputState&) {
  if (onpump) onpump(*this);
}

void HeadlessBackend::SleepMillis(int32_t ms) {
  if (ms <= 0) return;
  // Time moves only here; zero or negative sleeps leave clock and slept unchanged.
  clock = AddWrap(clock, ms);
  slept += ms;
}

void HeadlessBackend::Notify(const String& t, const String& text, int) { notes.emplace_back(t, text); }

HeadlessBackend& InstallHeadless() {
  // The downcast relies on SetBackend returning the object just passed in.
  return static_cast<HeadlessBackend&>(SetBackend(std::make_unique<HeadlessBackend>()));
}

}  // namespace orbivane
