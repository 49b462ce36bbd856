// A game as a screen: its frame, its keys, its sounds.
#include "game/gamescreen.h"

#include <memory>
#include <utility>

#include "game/feedback.h"
#include "game/seedprompt.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"

namespace orbivane {

Ref<Screen> GameScreen::Frame() {
  // NOTE: Escape is tested once a frame has been shown, as it was held when that frame ended: a
  // game entered with Escape held still shows its first frame.
  if (shown_ && KeyDown(kKeyEscape)) return PromptScreen();
  shown_ = true;
  if (Pressed('M')) program().marks = !program().marks;
  if (Pressed('S')) ToggleMute();
  g_->frame();
  PlayEvents(g_->events);
  return nullptr;
}

Ref<Screen> PlayScreen(const String& typed) { return std::make_shared<GameScreen>(StartGame(typed)); }

}  // namespace orbivane
