// look: what the game's screens share in how they look. The panel colour and the text colours, the
// margins and line pitch of the default font, and the few shapes every screen builds from: a
// panel, a card of centred lines over whatever is behind it, and a button that a click or a tap
// presses. Sizes are logical pixels (the drawing scale enlarges them all); on a touch screen a
// button is at least kTapSize tall, about the size of a fingertip.
// Not here: the screens themselves (screen.h), the galaxy's colours (galaxy.h).
//
//   SetColour(kPanelColour);
//   DrawPanel({0, 0, 180, 92});
//   Button again{{x, y, 120, ButtonHeight()}, u"Play again"};
//   DrawButton(again);
//   if (Clicked(again)) ...            // the left button (a tap) let go on it, pressed on it too
// Threads: drawing and the mouse state: the thread that runs the frames only.
#pragma once

#include <string_view>
#include <vector>

#include "game/galaxy.h"
#include "runtime/strings.h"

namespace orbivane {

// ---- colours -----------------------------------------------------------------------------------
inline constexpr rgb kPanelColour{0, 10, 60};      // the display's panels, the prompt's strip, cards
inline constexpr rgb kTextColour{255, 255, 255};
inline constexpr rgb kSoftTextColour{160, 170, 200};  // secondary lines: the best time, hints
inline constexpr rgb kAccentColour{255, 210, 90};   // what the player should not miss: "New best"
inline constexpr rgb kLinkColour{130, 170, 255};    // a line of text that a click acts on
inline constexpr rgb kButtonColour{30, 50, 120};
inline constexpr rgb kButtonEdgeColour{120, 140, 200};

// ---- sizes -------------------------------------------------------------------------------------
inline constexpr int kMargin = 8;      // text inside a panel, from its edge
inline constexpr int kLinePitch = 16;  // one line of the default font to the next
inline constexpr int kTapSize = 40;    // the smallest button on a touch screen

// A box on the logical screen.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  // The half-open box holds (px, py).
  bool Holds(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool operator==(const Box&) const = default;
};

// ---- drawing -----------------------------------------------------------------------------------
void SetColour(rgb c);
// A filled box in the current colour.
void DrawPanel(const Box& b);
// Lines of text centred one under the other in a panel around them, kMargin all round, the whole
// centred on (cx, cy); the first line in kTextColour, the others in the colour each line asks
// for. The box the card took.
struct CardLine {
  String text;
  rgb colour = kTextColour;
};
Box CardBox(const std::vector<CardLine>& lines, float cx, float cy, float minwidth = 0);
void DrawCard(const std::vector<CardLine>& lines, const Box& box);

// ---- buttons -----------------------------------------------------------------------------------
struct Button {
  Box box;
  String label;
};
// How tall a button is: one line and its margins, at least kTapSize on a touch screen.
float ButtonHeight();
// How wide a button for label is.
float ButtonWidth(const String& label);
// Draws the button: its box, an edge, the label centred.
void DrawButton(const Button& b);
// The left button (a tap) went up on the button this frame, having gone down on it.
bool Clicked(const Button& b);
// The pointer is on the button (a button under the pointer keeps it from the galaxy).
bool Pointed(const Button& b);

}  // namespace orbivane
