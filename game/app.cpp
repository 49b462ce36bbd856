// The screens one after another, a frame at a time.
#include "game/app.h"

#include <utility>

#include "game/boardplay.h"
#include "game/gamescreen.h"
#include "game/howtoplay.h"
#include "game/seedprompt.h"
#include "platform/graphics.h"

namespace orbivane {

namespace {
// How many screens one frame may pass through; a chain longer than this shows its last screen's
// first frame at the next frame instead of looping.
constexpr int kHandOvers = 4;
}  // namespace

// NOTE: a first game from the command line or a link (--seed, ?seed=) starts straight away, as a
// link promises; how to play is a click away at the prompt.
Ref<Screen> App::First() const {
  ProgramState& st = program();
  if (st.firstseed) {
    String typed = std::move(*st.firstseed);
    st.firstseed.reset();
    return PlayScreen(typed);
  }
  if (!st.firstrun) return PromptScreen();
  st.firstrun = false;
  return HowToPlayScreen(PromptScreen());
}

void App::Enter(Ref<Screen> next) {
  if (screen_) ClearFrameInput();
  screen_ = std::move(next);
}

bool App::Step() {
  // NOTE: tested as the frame before ended, after it was shown and paced, as a player sees it.
  if (shown && CloseRequested()) return false;
  shown = true;
  if (program().records) program().records->Flush();
  PollBoard();
  if (!screen_ && !pending_) pending_ = First();
  if (pending_) Enter(std::exchange(pending_, nullptr));
  for (int i = 0; i < kHandOvers; ++i) {
    Ref<Screen> next = screen_->RunFrame();
    if (!next) break;
    Enter(std::move(next));
  }
  // NOTE: a file the player handed over (a page's picker or a drop) is for the screen up when it
  // came; one that screen did not take is not kept for a later one.
  TakeFile();
  return true;
}

}  // namespace orbivane
