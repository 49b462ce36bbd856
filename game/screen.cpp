// The rules every screen follows: cleared, laid out when new or when the screen changed, and the
// frame's input as the screens read it.
#include "game/screen.h"

#include "input/mouse.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace orbivane {

Ref<Screen> Screen::RunFrame() {
  Cls();
  if (laidout_ != ScreenGeneration()) {
    laidout_ = ScreenGeneration();
    Layout();
  }
  return Frame();
}

// ---- the frame's input ---------------------------------------------------------------------------
namespace {
bool Changed(int code, bool down) {
  for (const InputTransition& t : CurrentInput().transitions) {
    if (t.kind == InputTransition::Key && t.code == code && t.down == down && !t.letgo) return true;
  }
  return false;
}
}  // namespace

bool Pressed(int code) { return Changed(code, true); }
bool Released(int code) { return Changed(code, false); }
bool CtrlHeld() { return (CurrentInput().Modifiers() & 4) != 0; }

void ClearFrameInput() {
  MouseState& m = mouse();  // brought up to the sample first, so what it clears stays cleared
  CurrentInput().transitions.clear();
  m.mousehit.fill(0);
  m.mouserelease.fill(0);
  m.mousedoubleclick.fill(0);
  m.mousetripleclick.fill(0);
  m.mousewheel = 0;
}

}  // namespace orbivane
