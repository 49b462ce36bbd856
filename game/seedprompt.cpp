// The seed prompt: the first screen of every game, what it can take, and the best time it shows for
// the seed typed.
#include "game/seedprompt.h"
#include "game/boardplay.h"
#include "game/howtoplay.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "font/font.h"
#include "game/gamescreen.h"
#include "game/look.h"
#include "game/replayscreen.h"
#include "game/program.h"
#include "geometry/geometry.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"
#include "widgets/textfield.h"

namespace orbivane {

namespace {

// NOTE: the field takes one typed character per frame, so characters typed before Enter may still
// be waiting when Enter is seen. Enter is remembered until they have been taken (one frame each),
// even when it is released meanwhile, rather than leaving them to turn up in the next game's
// prompt; characters typed after it wait for the next prompt like any typed during a game.
// *before_enter counts the characters still to take, -1 while Enter has not been seen; queued is
// the queue's length before this frame's update. True when the seed is complete.
bool EnterConfirms(std::size_t queued, int64_t* before_enter) {
  const std::size_t left = CurrentInput().chars.size();
  if (*before_enter < 0) {
    if (KeyDown(kKeyEnter)) *before_enter = static_cast<int64_t>(left);
  } else {
    const int64_t taken = queued > left ? static_cast<int64_t>(queued - left) : 0;
    // The characters before Enter are at the front: never more of them than the queue holds
    // (losing the focus empties it).
    *before_enter = std::min(*before_enter - taken, static_cast<int64_t>(left));
  }
  return *before_enter == 0;
}

// The prompt's field for a W x H window, pre-filled with text and the cursor after it.
Ref<textfield> SeedField(int32_t W, int32_t H, const String& text) {
  Ref<textfield> field = textfield::Create(W / 2 - 60, H / 2 + 10, 120, 40, nullptr);
  field->allowmouse = 0;  // the field takes no mouse input on this screen
  field->linelimit = 1;   // one line: Enter never inserts a line break
  field->text = text;
  field->pos = static_cast<int32_t>(text.size());
  return field;
}

// True when the field keeps text whole once laid out (a longer one is cut to its first line), both
// as typed and lower-cased, as the next game's prompt shows it.
bool FitsTheField(const String& text) {
  for (const String& t : {text, LowerCase(text)}) {
    Ref<textfield> field = SeedField(0, 0, t);
    field->updatelines();
    if (field->text != t) return false;
  }
  return true;
}

// The best line: centred across a W x H window just under the field's strip, in a softer colour
// than the typed text; the colour in force before is put back, so what follows draws as before.
void DrawBestLine(Font& font, const String& line, int32_t W, int32_t H) {
  int r, g, b;
  GetColor(r, g, b);
  SetColour(kSoftTextColour);
  font.Draw(line, 0, H / 2 + 32, Font::CENTER, Vector::Create(W, 0, 0), 1, 0, nullptr);
  SetColor(r, g, b);
}

// Today's fastest on the shared board from row y down, in the best line's colour: a heading, one a
// line.
void DrawToday(Font& font, const std::vector<String>& lines, int32_t W, int32_t y) {
  if (lines.size() < 2) return;
  int r, g, b;
  GetColor(r, g, b);
  SetColour(kSoftTextColour);
  for (std::size_t i = 0; i < lines.size(); ++i)
    font.Draw(lines[i], 0, y + 16 * static_cast<int32_t>(i), Font::CENTER, Vector::Create(W, 0, 0), 1, 0, nullptr);
  SetColor(r, g, b);
}

// A line of text, centred across W at row y, that a click or a tap acts on; on a touch screen a
// button the size of a fingertip instead.
Button LinkAt(const String& label, int32_t W, float y) {
  const bool touch = TouchScreen();
  const float w = touch ? ButtonWidth(label) : static_cast<float>(fonttextwidth(label)) + 2 * kMargin;
  const float h = touch ? ButtonHeight() : static_cast<float>(kLinePitch);
  return {{static_cast<float>(static_cast<int>((W - w) / 2)), y, w, h}, label};
}

void DrawLink(const Button& b) {
  if (TouchScreen()) return DrawButton(b);
  SetColour(Pointed(b) ? kTextColour : kLinkColour);
  drawtext(b.label, b.box.x + kMargin, b.box.y);
}

}  // namespace

String BestLine(const String& typed) {
  const String seed = LowerCase(typed);
  if (seed.empty() || !program().records) return u"";
  const std::optional<SeedBest> best = program().records->Best(ToUtf8(seed));
  if (!best) return u"";
  return u"Best: " + elapsedtext(best->ms) + u" s (" + IntToString(best->wins) +
         (best->wins == 1 ? u" win)" : u" wins)");
}

std::string SeedRefusal(const String& text) {
  const String allowed = textfield().allowedchars;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (allowed.find(text[i]) == String::npos) {
      return "character " + std::to_string(i + 1) +
             " is not one the seed prompt takes (letters, digits, space and ASCII punctuation)";
    }
  }
  if (FitsTheField(text)) return "";
  std::size_t fits = 0;
  while (fits < text.size() && FitsTheField(text.substr(0, fits + 1))) ++fits;
  return "longer than the seed prompt holds (it keeps \"" + ToUtf8(text.substr(0, fits)) + "\")";
}

seedprompt::seedprompt(const String& text) : W(GraphicsWidth()), H(GraphicsHeight()) {
  field = SeedField(W, H, text);
  // NOTE: the caption uses the font loaded at start-up; without one (start-up skipped), the
  // default font, and without either no caption.
  font = program().font ? program().font : fontmodule().defaultfont;
  AskToday();
}

void seedprompt::Layout() {
  W = GraphicsWidth();
  H = GraphicsHeight();
  field->x = W / 2 - 60;
  field->y = H / 2 + 10;
  LayOutLinks();
}

// NOTE: today's seed is looked up each frame (the date may turn while the prompt is up); its line
// moves only when the text's width does.
void seedprompt::LayOutLinks() {
  today_ = TodaysSeed();
  const bool touch = TouchScreen();
  const float first = static_cast<float>(H / 2 + (touch ? 48 : 56));
  const float step = touch ? ButtonHeight() + kMargin : static_cast<float>(kLinePitch);
  todaylink_ = LinkAt(touch ? u"Today's galaxy, " + today_ : u"Tab: today's galaxy, " + today_, W, first);
  helplink_ = LinkAt(touch ? u"How to play" : u"F1: how to play", W, first + step);
  boardrow_ = static_cast<int32_t>(first + 2 * step) + kMargin;
  const float bottom = static_cast<float>(H) - (touch ? ButtonHeight() : static_cast<float>(kLinePitch)) - kMargin;
  replaylink_ = LinkAt(touch ? u"Watch a replay" : u"Ctrl+O, or drop its file here: watch a replay", W, bottom);
}

std::vector<Button> seedprompt::Buttons() const {
  std::vector<Button> all{todaylink_, helplink_};
  if (HasFilePicker()) all.push_back(replaylink_);
  return all;
}

Ref<Screen> seedprompt::WatchHandedReplay() {
  if (!HasFilePicker()) return nullptr;
  if ((CtrlHeld() && Pressed('O')) || Clicked(replaylink_)) AskForFile(u".replay");
  const std::optional<std::string> file = TakeFile();
  if (!file) return nullptr;
  std::string why = "larger than a replay can be";
  if (file->size() <= kMaxReplayBytes) {
    if (Ref<Screen> watch = WatchReplay(*file, weak_from_this().lock(), &why)) return watch;
  }
  replaywhy_ = u"That file is no replay to watch: " + FromUtf8(why);
  return nullptr;
}

void seedprompt::FillToday() {
  field->addundo(nullptr, 1);
  field->text = today_;
  field->pos = static_cast<int32_t>(today_.size());
  field->shiftpos = -1;
}

Ref<Screen> seedprompt::Frame() {
  if (TodaysSeed() != today_) LayOutLinks();
  if (Pressed(kKeyF1) || Clicked(helplink_)) {
    if (Ref<Screen> self = weak_from_this().lock()) return HowToPlayScreen(self);
  }
  if (Pressed(kKeyTab) || Clicked(todaylink_)) FillToday();
  if (Ref<Screen> watch = WatchHandedReplay()) return watch;
  SetColour(kPanelColour);
  DrawRect(static_cast<float>(field->x - 1), static_cast<float>(field->y - 1), static_cast<float>(field->w + 2),
           20);
  SetColour(kTextColour);
  if (font) {
    font->Draw(u"Enter seed, leave blank for random:", 0, H / 2 - 10, Font::CENTER, Vector::Create(W, 0, 0), 1,
               0, nullptr);
  }
  const std::size_t queued = CurrentInput().chars.size();
  field->update();
  // NOTE: looked up only when the text or the records change; the first frame looks up the
  // pre-filled text.
  if (field->text != bestfor || program().records.get() != bestfrom) {
    bestfor = field->text;
    bestfrom = program().records.get();
    best = BestLine(field->text);
  }
  field->draw();
  DrawLink(todaylink_);
  DrawLink(helplink_);
  SetColour(kTextColour);
  if (font && !best.empty()) DrawBestLine(*font, best, W, H);
  if (font) DrawToday(*font, TodayLines(), W, boardrow_);
  if (HasFilePicker()) {
    DrawLink(replaylink_);
    SetColour(kSoftTextColour);
    if (!replaywhy_.empty())
      drawtext(replaywhy_, static_cast<float>((W - fonttextwidth(replaywhy_)) / 2), replaylink_.box.y - kLinePitch);
  }
  if (!EnterConfirms(queued, &before_enter)) return nullptr;
  confirmed_ = true;
  return PlayScreen(field->text);
}

Ref<Screen> PromptScreen() { return std::make_shared<seedprompt>(program().seedtext); }

}  // namespace orbivane
