// The card that teaches the game.
#include "game/howtoplay.h"

#include <algorithm>

#include "font/font.h"
#include "input/mouse.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/keycodes.h"

namespace orbivane {

namespace {
// The widest the card gets; on a narrower screen Layout uses the screen's width less a margin on
// each side.
constexpr float kMaxWidth = 560;
constexpr int kClosingKeys[] = {kKeyEnter, kKeyEscape, kKeySpace, kKeyF1};
}  // namespace

// Layout colours by position: the first entry as the title, the last as the soft closing hint. A
// new paragraph belongs between them, and usually in both lists.
std::vector<String> HowToPlay::Paragraphs(bool touch) {
  if (touch) {
    return {
        u"How to play",
        u"Own every world of the galaxy, as fast as you can: the clock stops when the last one is yours.",
        u"You start with the three worlds ringed in white. Every half second each world you own yields one "
        u"unit of its colour.",
        u"The number on a world next to yours is its price, paid in the world's own colour: white when you "
        u"can pay it now, grey when not yet. Tap a world with a white price to buy it. A world whose three "
        u"neighbours are all yours joins you by itself.",
        u"Pinch to zoom, drag with one finger to move the view. Whole galaxy shows it all again; Leave goes "
        u"back to the seed prompt; Mute switches the sound and the buzz off, Unmute on again.",
        u"Tap to close.",
    };
  }
  return {
      u"How to play",
      u"Own every world of the galaxy, as fast as you can: the clock stops when the last one is yours.",
      u"You start with the three worlds ringed in white. Every half second each world you own yields one "
      u"unit of its colour.",
      u"The number on a world next to yours is its price, paid in the world's own colour: white when you "
      u"can pay it now, grey when not yet. Click a world with a white price to buy it. A world whose three "
      u"neighbours are all yours joins you by itself. The pointer lights a world and its neighbours.",
      u"The wheel zooms, the right button drags the view, the middle button shows the whole galaxy again. "
      u"Escape leaves the game for the seed prompt.",
      u"M marks each world's colour with a shape (a triangle for red, a square for green, a circle for "
      u"blue); S switches the sound on and off.",
      u"Press Enter or click to close.",
  };
}

// Wraps the text first, because the box's height follows from the number of lines.
void HowToPlay::Layout() {
  const float W = static_cast<float>(GraphicsWidth()), H = static_cast<float>(GraphicsHeight());
  const float w = std::min(kMaxWidth, W - 2 * kMargin);
  const Ref<Font> font = fontmodule().defaultfont;
  const std::vector<String> paragraphs = Paragraphs(TouchScreen());
  lines_.clear();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    // The blank line goes before each paragraph but the first, so 7 paragraphs get 6 blank lines
    // and none trails at the end.
    if (i > 0) lines_.push_back({u"", kTextColour});
    const rgb colour = i == 0 ? kAccentColour : i + 1 == paragraphs.size() ? kSoftTextColour : kTextColour;
    // Without a font there is nothing to measure with, so each paragraph stays one unwrapped line.
    if (!font) {
      lines_.push_back({paragraphs[i], colour});
      continue;
    }
    const int32_t width = static_cast<int32_t>(w) - 2 * kMargin;
    for (const linedata& l : WrapLines(paragraphs[i], width, *font, -1, 0)) lines_.push_back({l.text, colour});
  }
  const float h = static_cast<float>(lines_.size()) * kLinePitch + 2 * kMargin + 2;
  // The casts drop fractions so that the corner lies on whole coordinates: a card 560 wide on a
  // screen 1001 wide starts at 220, not 220.5. A card taller than the screen starts at 0, which
  // keeps its title in view and lets the bottom run off.
  box_ = {static_cast<float>(static_cast<int>((W - w) / 2)), static_cast<float>(static_cast<int>(std::max(0.0f, (H - h) / 2))),
          w, h};
}

// Takes a press and its release, possibly frames apart, as one dismissal. A key already held when
// the card opened has no entry in pressed_, so letting it go does not close the card.
bool HowToPlay::Dismissed() {
  const MouseState& m = mouse();
  bool done = false;
  // Repeated downs of one code are stored once.
  auto note = [&](int code, bool down) {
    const bool was = std::find(pressed_.begin(), pressed_.end(), code) != pressed_.end();
    if (down && !was) pressed_.push_back(code);
    if (!down && was) done = true;
  };
  for (const InputTransition& t : CurrentInput().transitions) {
    if (t.letgo || t.kind != InputTransition::Key) continue;
    if (std::find(std::begin(kClosingKeys), std::end(kClosingKeys), t.code) != std::end(kClosingKeys))
      note(t.code, t.down);
  }
  // The hit is noted before the release, so a click that begins and ends within one frame still
  // closes the card.
  if (m.mousehit[1]) note(-1, true);
  if (m.mouserelease[1]) note(-1, false);
  return done;
}

Ref<Screen> HowToPlay::Frame() {
  SetColour(kPanelColour);
  DrawPanel(box_);
  float y = box_.y + kMargin;
  for (const CardLine& l : lines_) {
    SetColour(l.colour);
    drawtext(l.text, box_.x + kMargin, y);
    y += kLinePitch;
  }
  return Dismissed() ? back_ : nullptr;
}

// The card shares ownership of back until it closes. A null back would make a dismissal return the
// same null as an ordinary frame.
Ref<Screen> HowToPlayScreen(Ref<Screen> back) { return std::make_shared<HowToPlay>(std::move(back)); }

}  // namespace orbivane
