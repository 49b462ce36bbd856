// A game as a screen: its frame, its keys, its controls and its sounds.
#include "game/gamescreen.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "game/feedback.h"
#include "game/seedprompt.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"

namespace orbivane {

namespace {

// The touch screen's sound button says what a tap does.
constexpr const char16_t* kMuteLabel = u"Mute";
constexpr const char16_t* kUnmuteLabel = u"Unmute";

String SoundLabel() { return program().muted ? kUnmuteLabel : kMuteLabel; }

}  // namespace

void GameScreen::Layout() {
  const float W = static_cast<float>(GraphicsWidth());
  covered_ = HudPanels();
  controls_.clear();
  if (TouchScreen()) {
    // NOTE: a finger has no middle button, no Escape and no S: they are buttons, "Whole galaxy" and
    // "Leave" at the top right, the sound's at the bottom right (the top has no room for a third
    // beside the display on a phone held upright). The sound's is as wide as its wider label, so
    // switching moves nothing.
    float x = W - kMargin;
    for (const char16_t* label : {u"Leave", u"Whole galaxy"}) {
      const float w = ButtonWidth(label);
      x -= w;
      controls_.push_back({{x, kMargin, w, ButtonHeight()}, label});
      x -= kMargin;
    }
    covered_.push_back({x, 0, W - x, ButtonHeight() + 2 * kMargin});
    const float H = static_cast<float>(GraphicsHeight());
    const float w = std::max(ButtonWidth(kMuteLabel), ButtonWidth(kUnmuteLabel));
    const Box sound{W - kMargin - w, H - kMargin - ButtonHeight(), w, ButtonHeight()};
    controls_.push_back({sound, SoundLabel()});
    covered_.push_back({sound.x - kMargin, sound.y - kMargin, W - sound.x + kMargin, H - sound.y + kMargin});
  }
  g_->LayOut(covered_);  // NOTE: through the game's next frame, so that its replay holds it
}

Ref<Screen> GameScreen::Frame() {
  // NOTE: Escape is tested once a frame has been shown, as it was held when that frame ended: a
  // game entered with Escape held still shows its first frame.
  if (shown_ && KeyDown(kKeyEscape)) return PromptScreen();
  shown_ = true;
  if (Pressed('M')) program().marks = !program().marks;
  if (Pressed('S')) ToggleMute();
  for (Button& b : controls_) {
    if (!Clicked(b)) continue;
    if (b.label == u"Leave") return PromptScreen();
    if (b.label == kMuteLabel || b.label == kUnmuteLabel) {
      ToggleMute();
      b.label = SoundLabel();
      continue;
    }
    g_->GoHome();
  }
  g_->frame();
  PlayEvents(g_->events);
  Ref<Screen> next = WinCardFrame();
  for (const Button& b : controls_) DrawButton(b);
  return next;
}

// NOTE: the card comes with the frame after the victory's, which shows the game as its replay does
// (replay_check.h); its box is kept from the galaxy from then on.
Ref<Screen> GameScreen::WinCardFrame() {
  if (!g_->result) return nullptr;
  if (!card_) {
    card_.emplace(*g_->result, g_->seedtext, g_->replay());
    return nullptr;
  }
  const WinCard::Choice choice = card_->Frame();
  g_->view->covered = covered_;
  g_->view->covered.push_back(card_->box());
  switch (choice) {
    case WinCard::Choice::Again:
      return PlayScreen(g_->seedtext);
    case WinCard::Choice::NewSeed:
      return PromptScreen();
    case WinCard::Choice::Stay:
      break;
  }
  return nullptr;
}

std::vector<Button> GameScreen::Buttons() const {
  std::vector<Button> all = controls_;
  if (card_) all.insert(all.end(), card_->buttons().begin(), card_->buttons().end());
  return all;
}

Ref<Screen> PlayScreen(const String& typed) { return std::make_shared<GameScreen>(StartGame(typed)); }

}  // namespace orbivane
