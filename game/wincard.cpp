// The card over a won game, and the line a player shares.
#include "game/wincard.h"

#include <algorithm>

#include "boardlink/client.h"
#include "game/cli.h"
#include "font/font.h"
#include "input/mouse.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"
#include "game/screen.h"

namespace orbivane {

namespace {
// The least width: Layout widens the card when the row of buttons needs more, up to the width of
// the screen.
constexpr float kCardWidth = 300;

String Seconds(int32_t ms) { return elapsedtext(ms) + u" s"; }

// Empty counts as not plain, so that ShellWord writes it as '' and the option still has a word
// after it.
bool Plain(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

// A word for a POSIX shell: as it is when plain, else in single quotes ('\'' for a quote).
std::string ShellWord(const std::string& s) {
  if (Plain(s)) return s;
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

std::string SeedLink(const String& seed) {
  const std::string text = ToUtf8(seed);
  if (program().seedlink) return program().seedlink(text);
  return "orbivane --seed " + ShellWord(text);
}

String ShareLine(const String& seed, const WinResult& result) {
  String line = u"Orbivane: I won the galaxy " + seed + u" in " + Seconds(result.ms);
  // A new best is claimed only over an earlier one: with no bestbefore the card can still say "New
  // best!", but the shared line leaves it out.
  if (result.recorded && result.newbest() && result.bestbefore) line += u" (a new best)";
  return line + u". Play it: " + FromUtf8(SeedLink(seed));
}

// Builds the lines afresh at each call from the result, the board's present standing and said_, so
// a rank that arrives while the card is open appears in a later frame.
std::vector<CardLine> WinCard::Lines() const {
  std::vector<CardLine> lines{{u"You own the whole galaxy!", kTextColour}, {u"Time: " + Seconds(result_.ms)}};
  if (result_.recorded) {
    if (result_.newbest()) {
      lines.push_back({result_.bestbefore ? u"New best! (was " + Seconds(*result_.bestbefore) + u")" : u"New best!",
                       kAccentColour});
    } else {
      lines.push_back({u"Best: " + Seconds(result_.best()), kSoftTextColour});
    }
    lines.push_back({result_.wins == 1 ? String(u"Your first win of this galaxy")
                                       : IntToString(result_.wins) + u" wins of this galaxy",
                     kSoftTextColour});
  }
  // The shared board's rank, once it has re-played the win (boardplay.h).
  if (const auto& board = program().board) {
    const auto& s = board->standing();
    // Seed and time must both match, or a standing from another win would be shown as this one's.
    // Until then the re-playing line shows while the board has something waiting.
    if (s && FromUtf8(s->seed) == seed_ && s->ms == result_.ms) {
      lines.push_back({u"Board: " + FromUtf8(board::RankText(*s)), kAccentColour});
    } else if (board->waiting() > 0) {
      lines.push_back({u"Board: re-playing your win...", kSoftTextColour});
    }
  }
  if (!said_.empty()) lines.push_back({said_, kSoftTextColour});
  return lines;
}

void WinCard::Layout() {
  const bool touch = TouchScreen();
  std::vector<String> labels = touch ? std::vector<String>{u"Play again", u"New seed", u"Share"}
                                     : std::vector<String>{u"Play again (Enter)", u"New seed (Esc)", u"Copy (C)"};
  if (Downloads()) labels.push_back(touch ? u"Replay file" : u"Download replay (D)");
  // One margin before the first button and one after each: three buttons take four margins.
  float row = kMargin;
  for (const String& l : labels) row += ButtonWidth(l) + kMargin;
  const std::vector<CardLine> lines = Lines();
  const float W = static_cast<float>(GraphicsWidth()), H = static_cast<float>(GraphicsHeight());
  const float w = std::min(std::max(kCardWidth, row), W);
  const float h = static_cast<float>(lines.size()) * kLinePitch + 3 * kMargin + ButtonHeight() + 2;
  // The corner is cut to whole pixels: with W 801 and w 300 the left edge is 250, not 250.5.
  box_ = {static_cast<float>(static_cast<int>((W - w) / 2)), static_cast<float>(static_cast<int>((H - h) / 2)), w, h};
  buttons_.clear();
  float x = box_.x + static_cast<float>(static_cast<int>((w - row) / 2)) + kMargin;
  const float y = box_.y + box_.h - kMargin - ButtonHeight();
  for (const String& l : labels) {
    buttons_.push_back({{x, y, ButtonWidth(l), ButtonHeight()}, l});
    x += ButtonWidth(l) + kMargin;
  }
}

bool WinCard::Downloads() const { return !replay_.empty() && HasFilePicker(); }

WinCard::Choice WinCard::Frame() {
  // Comes first because the clicks below are tested against buttons_, which Layout rebuilds for
  // the present screen size; indexes 0 to 2 exist only after it.
  Layout();
  Choice choice = Choice::Stay;
  if (Pressed(kKeyEnter) || Clicked(buttons_[0])) choice = Choice::Again;
  if (Clicked(buttons_[1])) choice = Choice::NewSeed;
  if (Pressed('C') || Clicked(buttons_[2])) {
    const String line = ShareLine(seed_, result_);
    if (TouchScreen()) {
      said_ = ShareText(line) ? u"Shared." : u"Nothing to share with here.";
    } else {
      said_ = SetClipboardText(line) ? u"Copied to the clipboard." : u"There is no clipboard here.";
    }
    Layout();  // one line more
  }
  // Downloads() is tested first because Layout adds the fourth button only when it holds;
  // otherwise there is no buttons_[3] to look at.
  if (Downloads() && (Pressed('D') || Clicked(buttons_[3]))) {
    const String name = FromUtf8(ReplayFileName(ToUtf8(seed_)));
    said_ = OfferFile(name, replay_) ? u"The replay downloads as " + name + u"." : u"The replay cannot be offered here.";
    Layout();
  }
  // Fetched after said_ may have changed, so that the lines drawn agree with the height the last
  // Layout gave box_.
  std::vector<CardLine> lines = Lines();
  DrawCard(lines, box_);
  for (const Button& b : buttons_) DrawButton(b);
  return choice;
}

}  // namespace orbivane
