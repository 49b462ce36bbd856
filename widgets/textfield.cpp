// The text field's model: creation, the line layout (with the line limit) and drawing of selection,
// text and cursor.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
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
    top_ = top, bottom_ = bottom;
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

  // The clip's top and bottom edges (far beyond every pixel when it has none).
  int64_t Top() const { return top_; }
  int64_t Bottom() const { return bottom_; }

 private:
  bool had_ = false;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  int64_t top_ = 0, bottom_ = 0;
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


int32_t textfield::CharAt(int64_t i) const {
  return i >= 0 && i < static_cast<int64_t>(text.size()) ? text[static_cast<std::size_t>(i)] : -1;
}

// ---- the lines in view --------------------------------------------------------------------------
// A line may draw more than one row (DrawOld breaks it again at a 13, or where the drawing font is
// wider than the one it was wrapped with), and glyphs of other fonts may be taller than the field's
// own, so a line that starts above the window is left out only where that cannot reach into it:
// a plain line (one row of the field's own glyphs) once its glyphs end above the window, and any
// other line once its rows, one per character at the most, would end above it.

namespace {

int64_t CeilPixels(double v) { return static_cast<int64_t>(std::ceil(std::clamp(v, 0.0, 1e15))); }

// The tallest glyph cell a font draws with: its own, its pages', its replacement, its box (its
// cell height) and its fallbacks' own ones.
int32_t TallestGlyph(const Font& f, bool withfallbacks = true) {
  int32_t h = std::max(ImageHeight(f.image), f.charh);
  if (f.set) {
    if (f.set->replacement) h = std::max(h, ImageHeight(f.set->replacement));
    for (const FontPage& page : f.set->Pages())
      if (page.glyphs) h = std::max(h, ImageHeight(page.glyphs->image));
  }
  if (withfallbacks)
    for (const Ref<Font>& fb : f.fallbacks)
      if (fb) h = std::max(h, TallestGlyph(*fb, false));
  return h;
}

bool Kerns(const Font& f) { return f.usekerning != 0 && f.set && !f.set->KerningPairs().empty(); }

}  // namespace

struct textfield::View {
  int32_t band = 0, first = 0, end = 0;   // lines [first, end) are drawn, those of [band, first)
                                          // that reach into the window too
  int32_t rectfirst = 0, rectend = 0;     // the lines whose selection rectangle is in the window
  bool plainrows = false;  // a plain line draws exactly one row of the field's own glyphs
  int64_t origin = 0;      // the top of line 0
  int64_t top = 0;         // what is above this is not shown
  int32_t lh = 0;          // the line height
  int64_t reach = 0;       // how far below its top a line of one character may draw, slack included
  int64_t perchar = 0;     // and how much further each character more may take it
};

// The first k in [lo, hi) for which above(k) is false (hi when there is none); above is true for
// every k before that one.
template <class F>
int32_t FirstNot(int32_t lo, int32_t hi, F above) {
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (above(mid)) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The lines of the window (when there is one) and of the clip, top to bottom.
textfield::View textfield::VisibleLines(const Font& f, int32_t lh, int64_t cliptop, int64_t clipbottom) const {
  View v;
  const int32_t n = LineCount();
  v.first = 0, v.end = n, v.rectend = n;
  float sx = 1, sy = 1;
  GetScale(sx, sy);
  const int64_t window = GraphicsHeight();
  const int64_t top = window > 0 ? std::max<int64_t>(0, cliptop) : cliptop;
  const int64_t bottom = window > 0 ? std::min(window, clipbottom) : clipbottom;
  v.origin = int64_t{y} + ymargin;
  v.lh = lh;
  // Every line's top as drawn is its top here: no 32-bit wrap anywhere on the way.
  const bool straight = v.origin >= INT32_MIN && v.origin + int64_t{lh} * n <= INT32_MAX &&
                        v.origin + int64_t{lh} * n >= INT32_MIN && int64_t{lh} * n <= INT32_MAX;
  // NOTE: lines whose top lies at or below the window's bottom or the box's cannot reach into it
  // (every row a line wraps into lies further down), so they are left out.
  if (sy > 0 && lh >= 0) {
    const auto below = [&](int32_t k) { return v.origin + MulWrap(k, lh) >= bottom; };
    if (straight) {
      v.end = FirstNot(0, n, [&](int32_t k) { return !below(k); });
    } else {
      for (v.end = 0; v.end < n && !below(v.end); ++v.end) {
      }
    }
  }
  // NOTE: a clip far above every line (none, no window) leaves nothing out at the top.
  if (!straight || top < INT32_MIN) return v;
  // The selection rectangles: one line high each.
  const auto rectabove = [&](int32_t k) { return v.origin + int64_t{k + 1} * lh <= top; };
  if (lh >= 0) {
    v.rectfirst = FirstNot(0, n, rectabove);
    v.rectend = FirstNot(v.rectfirst, n, [&](int32_t k) { return v.origin + int64_t{k} * lh < bottom; });
  }
  if (!(sy > 0) || lh <= 0 || f.height() < 0) return v;
  v.plainrows = sx == 1.0f && sy == 1.0f && laidwith_.wrapped && !Kerns(f) && f.hspacing >= 0 &&
                AdvanceTable(f) == laidwith_.widths &&
                std::all_of(laidwith_.widths.begin(), laidwith_.widths.end(), [](int32_t c) { return c >= 0; });
  const int64_t slack = std::abs(int64_t{f.stagger});
  v.perchar = CeilPixels(double(f.height()) * sy);
  const int64_t plain = v.plainrows ? ImageHeight(f.image) + slack : slack;
  v.first = FirstNot(0, v.end, [&](int32_t k) { return v.origin + int64_t{k} * lh + plain <= top; });
  v.reach = CeilPixels(double(TallestGlyph(f)) * sy) + v.perchar + slack;
  const int64_t furthest = v.reach + v.perchar * longestline_;
  v.band = FirstNot(0, v.first, [&](int32_t k) { return v.origin + int64_t{k} * lh + furthest <= top; });
  v.top = top;
  return v;
}

// Whether line k, starting above the window, may draw in it.
bool textfield::ReachesView(const View& v, int32_t k) const {
  const LineRecord& r = records_[static_cast<std::size_t>(k)];
  if (v.plainrows && r.plain && r.width <= w) return false;  // one row, ending above the window
  const auto len = static_cast<int64_t>(r.link->Value().size());
  return v.origin + int64_t{k} * v.lh + v.reach + v.perchar * len > v.top;
}

void textfield::DrawLines(const Ref<Font>& f, int32_t lh, const View& v) {
  for (int32_t k = v.band; k < v.first; ++k)
    if (ReachesView(v, k)) DrawTextLine(*this, *Line(k).s, MulWrap(k, lh), f);
  for (int32_t k = v.first; k < v.end; ++k) DrawTextLine(*this, *Line(k).s, MulWrap(k, lh), f);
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
  const int32_t cur = CursorLine(pos), anc = CursorLine(shiftpos);
  const LineSpan none{nullptr, 0, 0, 0};
  const LineSpan c = cur >= 0 ? Line(cur) : none, a = anc >= 0 ? Line(anc) : none;
  cursorx = c.s ? PrefixWidth(*c.s, pos - c.a, f) : 0;
  cursory = c.s ? MulWrap(c.index, lh) : 0;
  cursorline = c.index;
  shiftx = a.s ? PrefixWidth(*a.s, shiftpos - a.a, f) : 0;
  shifty = a.s ? MulWrap(a.index, lh) : 0;
  shiftline = a.index;

  const BoxClip clip(*this);
  const View v = VisibleLines(*f, lh, clip.Top(), clip.Bottom());
  if (shiftpos > -1 && shiftpos != pos) DrawSelection(lh, v);
  DrawLines(f, lh, v);

  if (visible)
    DrawRect(static_cast<float>(AddWrap(AddWrap(x, xmargin), cursorx)),
             static_cast<float>(AddWrap(AddWrap(y, ymargin), cursory)), 1.0f,
             static_cast<float>(f->charh));
}

// One rectangle per line: the first from the start point to its line's end, whole lines between,
// the last from its line's start to the end point; the ones outside the window are left out.
void textfield::DrawSelection(int32_t lh, const View& v) {
  const Ref<Font> f = getfont();
  const bool cursorfirst = shiftpos > pos;
  const int32_t sx0 = cursorfirst ? cursorx : shiftx;
  const int32_t i = cursorfirst ? cursorline : shiftline;
  const int32_t ex = cursorfirst ? shiftx : cursorx;
  const int32_t j = cursorfirst ? shiftline : cursorline;
  const int32_t last = std::min(j, LineCount());
  for (int32_t k = std::max(i, v.rectfirst); k < std::min(last, v.rectend); ++k) {
    const int32_t lw = draw_line(*Line(k).s, 0, 0, f, allownewline != 0 ? -1 : 0, 0, 0, 1).x;
    const int32_t from = k == i ? sx0 : 0;
    drawselrect(from, MulWrap(k, lh), SubWrap(lw, from), lh);
  }
  const int32_t k = std::max(i, std::min(j, LineCount()));
  if (k >= v.rectfirst && k < v.rectend) {
    const int32_t from = k == i ? sx0 : 0;
    drawselrect(from, MulWrap(k, lh), SubWrap(ex, from), lh);
  }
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
      redokey(textfield::makekey('Y', Key::ctrl)),
      pageupkey(textfield::makeselkey(kKeyPageUp, Key::none)),
      pagedownkey(textfield::makeselkey(kKeyPageDown, Key::none)) {}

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
