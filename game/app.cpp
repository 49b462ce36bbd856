// The screens one after another: the seed prompt, a game, and back, a frame at a time.
#include "game/app.h"

#include <utility>

#include "game/boardplay.h"
#include "game/feedback.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"

namespace orbivane {

bool App::Step() {
  if (shown) {
    // NOTE: tested as the frame before ended, after it was shown and paced, as a player sees it.
    if (playing && KeyDown(kKeyEscape)) {
      playing = nullptr;
    } else if (CloseRequested()) {
      return false;
    }
  }
  shown = true;
  if (program().records) program().records->Flush();
  PollBoard();
  // NOTE: M held over from the prompt (typed into the seed) switches nothing: only a press does.
  const bool m = KeyDown('M') != 0;
  if (playing && m && !mheld) program().marks = !program().marks;
  mheld = m;
  const bool s = KeyDown('S') != 0;
  if (playing && s && !sheld) ToggleMute();
  sheld = s;
  if (!playing && !Prompt()) return true;
  playing->frame();
  PlayEvents(playing->events);
  return true;
}

bool App::Prompt() {
  ProgramState& st = program();
  if (st.firstseed) {
    String typed = std::move(*st.firstseed);
    st.firstseed.reset();
    playing = StartGame(typed);
    return true;
  }
  if (!prompt) prompt = std::make_shared<seedprompt>(st.seedtext);
  if (!prompt->frame()) return false;
  playing = StartGame(prompt->text());
  prompt = nullptr;
  return true;
}

}  // namespace orbivane
