// screen: one screen of the game (the seed prompt, a game, how to play...) as the application shows
// it, a frame at a time. A screen is a value: the application (app.h) holds the current one and
// runs one frame of it each frame; the frame answers which screen comes next (none: stay). The
// rules every screen follows live here, once:
//   - the frame is cleared before the screen draws;
//   - the screen is laid out (Layout) before its first frame and again whenever the logical screen
//     changed (a page resized, a phone turned, another drawing scale);
//   - a screen entered halfway through a frame does not see the presses, releases and wheel turns
//     that led there (ClearFrameInput): a click on one screen's button never lands on the next.
// The input itself is the platform's sample of the frame (platform/input.h): every query of the
// frame reads it, so a screen never pumps events of its own.
// Not here: the look the screens share (look.h), the screens themselves (seedprompt.h,
// gamescreen.h, howtoplay.h).
//
//   class Pause : public Screen {                     // a new screen is one file...
//    public:
//     std::string_view Name() const override { return "pause"; }
//    protected:
//     void Layout() override { card = CardBox(lines, GraphicsWidth() / 2, GraphicsHeight() / 2); }
//     Ref<Screen> Frame() override {
//       DrawCard(lines, card);
//       return Pressed(kKeyEscape) ? back : nullptr;   // null: stay
//     }
//   };
//   return std::make_shared<Pause>(...);              // ...and the line where it is entered
// Threads: screens run on the thread that runs the frames only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "game/look.h"
#include "runtime/list.h"

namespace orbivane {

class game;

// NOTE: screens are shared (Ref): a screen that leads to another and back (how to play over the
// prompt) hands over itself through weak_from_this.
class Screen : public std::enable_shared_from_this<Screen> {
 public:
  virtual ~Screen() = default;

  // One frame as the application runs it: clears, lays the screen out when it is new here or the
  // logical screen changed, then Frame. The screen for the next frame, or null to stay.
  Ref<Screen> RunFrame();

  // What the screen is, in a word ("prompt", "game", "howtoplay"): for tests and the page.
  virtual std::string_view Name() const = 0;
  // Whether it reads typed text now: a phone shows its keyboard while it does.
  virtual bool WantsTextInput() const { return false; }
  // The game it shows, if it shows one.
  virtual Ref<game> Shown() const { return nullptr; }
  // The buttons it showed in its last frame, for tests and the page's hooks.
  virtual std::vector<Button> Buttons() const { return {}; }

 protected:
  // Lays the screen out on the logical screen (GraphicsWidth x GraphicsHeight).
  virtual void Layout() {}
  // One frame on the frame's input: acts on it and draws, on a cleared screen.
  virtual Ref<Screen> Frame() = 0;

 private:
  std::optional<uint32_t> laidout_;  // the ScreenGeneration it was laid out for
};

// ---- the frame's input, as screens read it ---------------------------------------------------------
// The key went down in this frame (a key pressed and let go between two frames counts too).
bool Pressed(int code);
// The key went up in this frame, let go by the player (not by a loss of the focus).
bool Released(int code);
// Either Ctrl key is held.
bool CtrlHeld();
// Forgets the frame's presses, releases and wheel turns, for the mouse state too (the held keys
// and buttons and the pointer stay): what the screen entered now must not act on them again.
void ClearFrameInput();

}  // namespace orbivane
