// The text field's model: creation, the line layout (with the line limit) and drawing of selection,
// text and cursor.
#include <algorithm>
#include <array>
#include <limits>

#include "font/wrap.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"
#include "widgets/textfield_internal.h"

namespace orbivane {

namespace {

// Every printable ASCII character once, in keyboard order: unshifted row by row, then shifted,
// the space last.
const char16_t kAllowedChars[] =
    u"`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./"
    u"~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>? ";

// The blink shows the cursor for the first 0.65 of each period; the factor is single precision.
constexpr double kBlinkShown = static_cast<double>(0.65f);

// One line of the text at row top ly. A multi-line field's lines are wrapped already and are drawn
// in a box of width w. NOTE: a single-line field is drawn unwrapped, aligned in the same box.
void DrawTextLine(textfield& tf, const String& s, int32_t ly, const Ref<Font>& f) {
  if (tf.allownewline != 0) {
    tf.draw_line(s, 0, ly, f, -1, 0, 0, 0);
    return;
  }
  const int32_t l = f->DrawOld(s, 0, 0, Font::LALIGN, Vector::Create(0, 0, 0), 0, 0).x;
  int32_t lx = 0;
  if (tf.align == Font::RALIGN) lx = SubWrap(tf.w, l);
  else if (tf.align == Font::CENTER) lx = SubWrap(tf.w / 2, l / 2);
  f->DrawOld(s, AddWrap(AddWrap(tf.x, tf.xmargin), lx),
             AddWrap(AddWrap(tf.y, tf.ymargin), ly), Font::LALIGN, Vector::Create(0, 0, 0), 1, 0);
}

// The field's drawing clipped to its box, within the clip already set, for as long as it lives; the
// clip before comes back after. A side of 0 or less clips nothing that way (h was only the mouse
// area once, and a field made without one still draws all of its text).
class BoxClip {
 public:
  explicit BoxClip(const textfield& tf) {
    had_ = GetClip(x_, y_, w_, h_);
    constexpr int64_t kOpen = (int64_t{1} << 30) - 1;  // far beyond any pixel; twice it fits a width
    int64_t left = tf.w > 0 ? tf.x : -kOpen, right = tf.w > 0 ? int64_t{tf.x} + tf.w : kOpen;
    int64_t top = tf.h > 0 ? tf.y : -kOpen, bottom = tf.h > 0 ? int64_t{tf.y} + tf.h : kOpen;
    if (had_) {
      left = std::max<int64_t>(left, x_), right = std::min(right, int64_t{x_} + w_);
      top = std::max<int64_t>(top, y_), bottom = std::min(bottom, int64_t{y_} + h_);
    }
    bottom_ = bottom;
    if (!had_ && tf.w <= 0 && tf.h <= 0) return;  // nothing to clip
    const auto fit = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    SetClip(fit(left), fit(top), fit(std::max<int64_t>(right - left, 0)), fit(std::max<int64_t>(bottom - top, 0)));
  }
  ~BoxClip() {
    if (had_) SetClip(x_, y_, w_, h_);
    else ClearClip();
  }
  BoxClip(const BoxClip&) = delete;
  BoxClip& operator=(const BoxClip&) = delete;

  // The clip's bottom edge (far below every pixel when it has none).
  int64_t Bottom() const { return bottom_; }

 private:
  bool had_ = false;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  int64_t bottom_ = 0;
};

}  // namespace

// ---- creation and fonts ------------------------------------------------------------------------

textfield::textfield() : allowedchars(kAllowedChars), cursorblinkstart(ClockMillis()) {}

Ref<textfield> textfield::Create(int32_t x, int32_t y, int32_t w, int32_t h, const Ref<Font>& font) {
  auto f = std::make_shared<textfield>();
  f->x = x;
  f->y = y;
  f->w = w;
  f->h = h;
  f->fon = font;
  return f;
}

Ref<Font> textfield::getfont() const { return fon ? fon : fontmodule().defaultfont; }

int32_t textfield::height() const {
  const Ref<Font> f = getfont();
  if (!lines || !f) return 0;
  return MulWrap(lines->Count(), f->height());
}

// ---- line walking ------------------------------------------------------------------------------

int32_t textfield::CharAt(int64_t i) const {
  return i >= 0 && i < static_cast<int64_t>(text.size()) ? text[static_cast<std::size_t>(i)] : -1;
}

// ---- layout ------------------------------------------------------------------------------------

// The lines of text wrapped to the field (in the field's own font), as records with their starts.
std::vector<linedata> textfield::WrapToField() const {
  const Ref<Font> f = getfont();
  const int32_t width = NarrowSat(int64_t{w} - 2 * int64_t{xmargin});
  if (f) return WrapLines(text, width, *f, 12, 1, u"");  // its set's widths and kerning too
  return WrapLines(text, width, std::array<int32_t, 256>{}, 12, 1, u"");
}

void textfield::updatelines() {
  if (allownewline == 0) {
    lines = std::make_shared<ObjectList<String>>();
    lines->AddLast(text);
  } else {
    std::vector<linedata> wrapped = WrapToField();
    const int32_t n = static_cast<int32_t>(wrapped.size());
    if (linelimit > 0 && n > linelimit && lastaction == typeaction) {
      // The character just typed overflowed the limit: take it back.
      // (a surrogate pair typed is two code units)
      const bool pair = pos >= 2 && (text[std::size_t(pos) - 1] & 0xFC00) == 0xDC00 &&
                        (text[std::size_t(pos) - 2] & 0xFC00) == 0xD800;
      pos = pos - (pair ? 2 : 1);
      text = lasttext;
      wrapped = WrapToField();
    } else if (linelimit > 0 && n > linelimit) {
      CutToLineLimit(wrapped);
    }
    lines = std::make_shared<ObjectList<String>>();
    for (linedata& l : wrapped) lines->AddLast(std::move(l.text));
  }
  clamppos();
  lasttext = text;
}

// Drops the lines past linelimit and the text they hold. NOTE: the cut is made at the start of the
// first removed line as the wrap recorded it; subtracting the stored line lengths instead would also
// remove one real character for every wrap hyphen in the removed lines.
void textfield::CutToLineLimit(std::vector<linedata>& wrapped) {
  const bool atend = pos == static_cast<int32_t>(text.size());
  const int32_t len = static_cast<int32_t>(text.size());
  const int32_t cut = std::clamp(wrapped[static_cast<std::size_t>(linelimit)].charstart, 0, len);
  wrapped.resize(static_cast<std::size_t>(linelimit));
  text.resize(static_cast<std::size_t>(cut));
  // NOTE: a line break left at the end would start one more, empty, line: the field's own break
  // (255) goes as 10 does.
  if (!text.empty() && (text.back() == 10 || text.back() == 255)) text.pop_back();
  if (atend) pos = static_cast<int32_t>(text.size());
}

void textfield::LayoutIfNeeded() {
  if (!lines || text != ltext) {
    updatelines();
    ltext = text;
  }
}

// ---- drawing -----------------------------------------------------------------------------------

Vector textfield::draw_line(const String& s, int32_t lx, int32_t ly, const Ref<Font>& f,
                            int32_t boxw, int32_t boxh, int32_t count, int32_t measure) {
  if (!f) return Vector{};
  if (boxw == -1) boxw = w;
  const int32_t px = AddWrap(AddWrap(x, xmargin), lx);
  const int32_t py = AddWrap(AddWrap(y, ymargin), ly);
  return f->DrawOld(s, px, py, align, Vector::Create(boxw, boxh, count), measure == 0 ? 1 : 0, 0,
                    nullptr);
}

int32_t textfield::PrefixWidth(const String& s, int32_t n, const Ref<Font>& f) {
  if (n <= 0) return 0;  // a count of 0 would mean the whole line
  // NOTE: a single-line field is measured unwrapped, as it is drawn.
  return draw_line(s, 0, 0, f, allownewline != 0 ? -1 : 0, 0, n, 1).x;
}

int32_t textfield::FitCount(const String& s, int32_t aim, int32_t boxh, const Ref<Font>& f) {
  // NOTE: an aim at or left of the text start fits nothing; passed on, 0 would mean "no wrapping"
  // and -1 "the box width", and the position would land at the line's end.
  if (aim <= 0) return 0;
  const int32_t z = draw_line(s, 0, 0, f, aim, boxh, 0, 1).z;
  return std::clamp(z, 0, static_cast<int32_t>(s.size()));
}

void textfield::drawselrect(int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
  const float alpha = GetAlpha();
  int r, g, b;
  GetColor(r, g, b);
  SetColor(selr, selg, selb);
  SetAlpha(sela);
  DrawRect(static_cast<float>(AddWrap(AddWrap(x, xmargin), rx)),
           static_cast<float>(AddWrap(AddWrap(y, ymargin), ry)), static_cast<float>(rw),
           static_cast<float>(rh));
  SetAlpha(alpha);
  SetColor(r, g, b);
}

// The end of the text lies on the line that ends there, unless that line ends in a break (the end
// is then on the empty line after it). NOTE: after a wrap dropped a space, that empty last line
// starts before the end as the stored lengths count; it holds the end all the same.
bool textfield::CursorOnLine(int32_t p, const LineSpan& l) const {
  if (p < l.a) return false;
  if (p < l.e) return true;
  const int32_t len = static_cast<int32_t>(text.size());
  if (p != l.e || l.e != len) return false;
  return p == l.a || (l.last && l.s->empty()) || (p > 0 && CharAt(p - 1) != 255);
}

void textfield::draw() {
  LayoutIfNeeded();
  const Ref<Font> f = getfont();
  if (!f) return;
  const int32_t lh = f->height();

  bool visible = true;
  if (cursorblink != 0 && cursorblinkperiod > 0) {
    const int32_t t = SubWrap(ClockMillis(), cursorblinkstart) % cursorblinkperiod;
    visible = !(static_cast<double>(t) > cursorblinkperiod * kBlinkShown);
  }

  // Where the cursor and the anchor lie: the last line that qualifies wins.
  LineSpan cur{nullptr, 0, 0, 0}, anc{nullptr, 0, 0, 0};
  ForEachLine([&](const LineSpan& l) {
    if (CursorOnLine(pos, l)) cur = l;
    if (CursorOnLine(shiftpos, l)) anc = l;
    return false;
  });
  cursorx = cur.s ? PrefixWidth(*cur.s, pos - cur.a, f) : 0;
  cursory = cur.s ? MulWrap(cur.index, lh) : 0;
  cursorline = cur.index;
  shiftx = anc.s ? PrefixWidth(*anc.s, shiftpos - anc.a, f) : 0;
  shifty = anc.s ? MulWrap(anc.index, lh) : 0;
  shiftline = anc.index;

  const BoxClip clip(*this);
  if (shiftpos > -1 && shiftpos != pos) DrawSelection(lh);

  // NOTE: lines whose top lies at or below the window's bottom or the box's cannot reach into it
  // (every row a line wraps into lies further down), so they are left out; a long text then costs
  // its visible lines only.
  float sx = 1, sy = 1;
  GetScale(sx, sy);
  const int64_t bottom = sy <= 0 ? INT64_MAX
                         : GraphicsHeight() > 0 ? std::min<int64_t>(GraphicsHeight(), clip.Bottom())
                                                : clip.Bottom();
  ForEachLine([&](const LineSpan& l) {
    const int32_t ly = MulWrap(l.index, lh);
    if (int64_t{y} + ymargin + ly >= bottom && lh >= 0) return true;
    DrawTextLine(*this, *l.s, ly, f);
    return false;
  });

  if (visible)
    DrawRect(static_cast<float>(AddWrap(AddWrap(x, xmargin), cursorx)),
             static_cast<float>(AddWrap(AddWrap(y, ymargin), cursory)), 1.0f,
             static_cast<float>(f->charh));
}

// One rectangle per line: the first from the start point to its line's end, whole lines between,
// the last from its line's start to the end point.
void textfield::DrawSelection(int32_t lh) {
  const Ref<Font> f = getfont();
  const bool cursorfirst = shiftpos > pos;
  int32_t sx0 = cursorfirst ? cursorx : shiftx;
  int32_t sy0 = cursorfirst ? cursory : shifty;
  int32_t i = cursorfirst ? cursorline : shiftline;
  const int32_t ex = cursorfirst ? shiftx : cursorx;
  const int32_t j = cursorfirst ? shiftline : cursorline;
  ForEachLine([&](const LineSpan& l) {
    if (l.index < i) return false;
    if (i >= j) return true;
    const int32_t lw = draw_line(*l.s, 0, 0, f, allownewline != 0 ? -1 : 0, 0, 0, 1).x;
    drawselrect(sx0, sy0, SubWrap(lw, sx0), lh);
    sx0 = 0;
    sy0 = AddWrap(sy0, lh);
    ++i;
    return false;
  });
  drawselrect(sx0, sy0, SubWrap(ex, sx0), lh);
}

// ---- the shared state --------------------------------------------------------------------------

TextFieldModule::TextFieldModule()
    : backkey(textfield::makeselkey(kKeyBackspace, Key::none)),
      leftkey(textfield::makeselkey(kKeyLeft, Key::none)),
      rightkey(textfield::makeselkey(kKeyRight, Key::none)),
      upkey(textfield::makeselkey(kKeyUp, Key::none)),
      downkey(textfield::makeselkey(kKeyDown, Key::none)),
      wordleftkey(textfield::makeselkey(kKeyLeft, Key::ctrl)),
      wordrightkey(textfield::makeselkey(kKeyRight, Key::ctrl)),
      homekey(textfield::makeselkey(kKeyHome, Key::none)),
      endkey(textfield::makeselkey(kKeyEnd, Key::none)),
      texthomekey(textfield::makeselkey(kKeyHome, Key::ctrl)),
      textendkey(textfield::makeselkey(kKeyEnd, Key::ctrl)),
      deletekey(textfield::makeselkey(kKeyDelete, Key::none)),
      enterkey(textfield::makeselkey(kKeyEnter, Key::none)),
      shiftkey(textfield::makeshiftkey()),
      selectallkey(textfield::makekey('A', Key::ctrl)),
      copykey(textfield::makekey('C', Key::ctrl)),
      pastekey(textfield::makekey('V', Key::ctrl)),
      cutkey(textfield::makekey('X', Key::ctrl)),
      undokey(textfield::makekey('Z', Key::ctrl)),
      redokey(textfield::makekey('Y', Key::ctrl)) {}

TextFieldModule& textfieldmodule() {
  static TextFieldModule m;
  return m;
}

void ResetTextFieldModule() { textfieldmodule() = TextFieldModule{}; }

Ref<Key> textfield::makekey(int32_t code, int32_t kind) {
  return repeatkey(code, kind, 600, static_cast<double>(0.975f));
}

Ref<Key> textfield::makeselkey(int32_t code, int32_t kind) {
  Ref<Key> k = makekey(code, kind);
  k->AddKey(code, kind | Key::shift);
  k->keydelay = 210;
  return k;
}

Ref<Key> textfield::makeshiftkey() {
  Ref<Key> k = makekey(kKeyLeftShift, Key::shift);
  k->AddKey(kKeyRightShift, Key::shift);
  k->keydelay = -1;
  return k;
}

}  // namespace orbivane
