/*
 * Turns a test's scripted calls into input events and keeps what the program presents, copies,
 * shares or offers in plain fields. Input goes through Report into the PendingInput queue, while
 * the onpump and onframe hooks let a script act in the middle of a run. Sleeping returns at once
 * and just moves the virtual clock.
 */
#include "backends/headless/headless.h"

#include "runtime/arith.h"

namespace orbivane {

namespace {
void Report(InputEvent::Kind kind, int32_t a = 0, int32_t b = 0) { PendingInput().Push({kind, a, b}); }
}  // namespace

void HeadlessBackend::SetKey(int code, bool down) { Report(InputEvent::Key, code, down ? 1 : 0); }
void HeadlessBackend::Type(const String& text) {
  for (char16_t c : text) Report(InputEvent::Char, c);
}
void HeadlessBackend::SetMouse(int x, int y) { Report(InputEvent::Move, x, y); }
void HeadlessBackend::SetButton(int button, bool down) { Report(InputEvent::Button, button, down ? 1 : 0); }
void HeadlessBackend::Wheel(int notches) { Report(InputEvent::Wheel, notches); }
void HeadlessBackend::ChangeFocus() { Report(InputEvent::Focus); }
void HeadlessBackend::RequestClose() { Report(InputEvent::Close); }

bool HeadlessBackend::OpenWindow(int width, int height, const String& t) {
  // A refused open leaves the earlier size and title untouched.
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
  // Runs last, so the script finds this frame already stored.
  if (onframe) onframe(*this);
}

// The queue argument is ignored: events a script reports from onpump go through PendingInput.
void HeadlessBackend::PumpEvents(InputQueue&) {
  if (onpump) onpump(*this);
}

void HeadlessBackend::SleepMillis(int32_t ms) {
  // Zero or negative waits change neither clock nor slept.
  if (ms <= 0) return;
  clock = AddWrap(clock, ms);
  slept += ms;
}

void HeadlessBackend::Notify(const String& t, const String& text, int) { notes.emplace_back(t, text); }

bool HeadlessBackend::SetClipboard(const String& text) {
  if (!hasclipboard) return false;
  clipboard = text;
  return true;
}

// NOTE: a touch screen stands for a phone, whose page has a share sheet.
bool HeadlessBackend::Share(const String& text) {
  // Without a touch screen the text replaces the clipboard, and the result is false if there is
  // none.
  if (!touchscreen) return SetClipboard(text);
  shared.push_back(text);
  return true;
}

HeadlessBackend& InstallHeadless() {
  return static_cast<HeadlessBackend&>(SetBackend(std::make_unique<HeadlessBackend>()));
}

bool HeadlessBackend::OfferFile(const String& name, const std::string& bytes) {
  // A refused file leaves no entry in offered.
  if (filepicker) offered.emplace_back(name, bytes);
  return filepicker;
}

bool HeadlessBackend::AskForFile(const String& ending) {
  if (filepicker) asked.push_back(ending);
  return filepicker;
}

void HeadlessBackend::HandOver(std::string bytes) { HandOverFile(std::move(bytes)); }

}  // namespace orbivane
