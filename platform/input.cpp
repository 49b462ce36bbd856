// The frame's sample and the events waiting for it: applying an event, and where a frame's share of
// the waiting events ends.
#include "platform/input.h"

#include "platform/keycodes.h"
#include "runtime/arith.h"

namespace orbivane {

namespace {

// Keys that edit or move in a text field: they act after the characters typed before them.
bool EditingKey(int32_t vk) {
  return vk == kKeyBackspace || vk == kKeyEnter || vk == kKeyDelete || (vk >= kKeyEnd && vk <= kKeyDown);
}

bool ValidKey(int32_t code) { return code >= 1 && code <= 255; }
bool ValidButton(int32_t b) { return b >= 1 && b <= 3; }

}  // namespace

// ---- InputState ----------------------------------------------------------------------------------

void InputState::Type(char16_t c) {
  if (chars.size() < static_cast<std::size_t>(kQueueSize)) chars.push_back(c);
}

int32_t InputState::Modifiers() const {
  const bool ctrl = keys[kKeyLeftCtrl] || keys[kKeyRightCtrl];
  const bool shift = keys[kKeyLeftShift] || keys[kKeyRightShift];
  const bool alt = keys[kKeyLeftAlt] || keys[kKeyRightAlt];
  return (ctrl ? 4 : 0) | (shift ? 2 : 0) | (alt ? 1 : 0);
}

void InputState::MergeModifiers() {
  for (int generic = 16; generic <= 18; ++generic) {
    const int left = kKeyLeftShift + 2 * (generic - 16);  // then its right key
    keys[static_cast<std::size_t>(generic)] = keys[static_cast<std::size_t>(left)] | keys[static_cast<std::size_t>(left + 1)];
  }
}

namespace {

void Change(InputState& in, InputTransition::Kind kind, int32_t code, bool down, bool letgo) {
  uint8_t& held = kind == InputTransition::Key ? in.keys[static_cast<std::size_t>(code)]
                                               : in.buttons[static_cast<std::size_t>(code)];
  if ((held != 0) == down) return;
  held = down ? 1 : 0;
  if (kind == InputTransition::Key) in.MergeModifiers();
  in.transitions.push_back({kind, static_cast<uint8_t>(code), down, letgo,
                            static_cast<uint8_t>(in.Modifiers()), in.mousex, in.mousey});
}

// NOTE: the generic modifier codes (16..18) follow their sides and are never let go on their own.
void LetGoOfEverything(InputState& in) {
  for (int32_t code = 1; code <= 255; ++code) {
    if (code >= 16 && code <= 18) continue;
    if (in.keys[static_cast<std::size_t>(code)]) Change(in, InputTransition::Key, code, false, true);
  }
  for (int32_t b = 1; b <= 3; ++b)
    if (in.buttons[static_cast<std::size_t>(b)]) Change(in, InputTransition::Button, b, false, true);
  in.chars.clear();
}

}  // namespace

void InputState::Apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Key:
      if (ValidKey(e.a) && (e.a < 16 || e.a > 18)) Change(*this, InputTransition::Key, e.a, e.b != 0, false);
      break;
    case InputEvent::Char: Type(static_cast<char16_t>(e.a)); break;
    case InputEvent::Move: mousex = e.a, mousey = e.b; break;
    case InputEvent::Button:
      if (ValidButton(e.a)) Change(*this, InputTransition::Button, e.a, e.b != 0, false);
      break;
    case InputEvent::Wheel: mousez = AddWrap(mousez, e.a); break;
    case InputEvent::Focus: LetGoOfEverything(*this); break;
    case InputEvent::Close: closerequested = true; break;
  }
}

// ---- InputQueue ----------------------------------------------------------------------------------

void InputQueue::Push(const InputEvent& e) {
  if (e.kind == InputEvent::Move && !queue_.empty() && queue_.back().kind == InputEvent::Move) {
    queue_.back() = e;
    return;
  }
  queue_.push_back(e);
}

namespace {

// What the frame's share has taken so far, to tell where it must end.
struct Share {
  std::array<int8_t, 256> keys{};  // +1 went down, -1 went up, 0 untouched
  std::array<int8_t, 4> buttons{};
  bool buttonchanged = false, wheeled = false, changed = false;

  bool reading = false;  // the program reads typed characters

  // False when e must wait for the next frame.
  bool Takes(const InputEvent& e, const InputState& in) const {
    const int8_t change = e.b ? 1 : -1;
    switch (e.kind) {
      case InputEvent::Key:
        if (!ValidKey(e.a)) return true;
        if (keys[static_cast<std::size_t>(e.a)] == -change) return false;
        return !(e.b && reading && in.keys[static_cast<std::size_t>(e.a)] == 0 && EditingKey(e.a) &&
                 !in.chars.empty());
      case InputEvent::Button: return !ValidButton(e.a) || buttons[static_cast<std::size_t>(e.a)] != -change;
      case InputEvent::Move: return !buttonchanged;
      case InputEvent::Wheel: return !wheeled;
      case InputEvent::Focus: return !changed;
      case InputEvent::Char:
      case InputEvent::Close: return true;
    }
    return true;
  }

  // Notes what applying e changed (the transitions it added to in).
  void Took(const InputEvent& e, const InputState& in, std::size_t before) {
    for (std::size_t i = before; i < in.transitions.size(); ++i) {
      const InputTransition& t = in.transitions[i];
      (t.kind == InputTransition::Key ? keys[t.code] : buttons[t.code]) = t.down ? 1 : -1;
      buttonchanged = buttonchanged || t.kind == InputTransition::Button;
      changed = true;
    }
    wheeled = wheeled || e.kind == InputEvent::Wheel;
  }
};

}  // namespace

void InputQueue::TakeFrame(InputState& in) {
  in.transitions.clear();
  const bool burst = queue_.size() > kMaxEvents;
  Share share;
  share.reading = reading_;
  reading_ = false;
  while (!queue_.empty()) {
    const InputEvent e = queue_.front();
    if (!burst && !share.Takes(e, in)) break;
    queue_.pop_front();
    const std::size_t before = in.transitions.size();
    in.Apply(e);
    share.Took(e, in, before);
  }
}

}  // namespace orbivane
