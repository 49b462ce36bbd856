// The single-pass layout (Font::DrawOld): one walk over the characters, breaking at 10, 13 and 255
// and before the first character that does not fit, moving the unfinished word to the next line
// when a space or hyphen came earlier on the line. Never hyphenates. Each code point is measured by
// the glyph that draws it (kerned against the one before it on its line); a surrogate pair is one
// character that a line never splits, though it counts as two in the characters consumed.
//
// NOTE: a line's characters are always one stretch of the text, so lines are kept as (first, count)
// while laying out and get their text only when someone wants it; measuring allocates per line only.
#include <algorithm>
#include <array>
#include <vector>

#include "font/font.h"
#include "font/layout_internal.h"
#include "font/wrap.h"
#include "platform/graphics.h"
#include "runtime/arith.h"

namespace orbivane {
namespace {

// A line while laying out: the stretch text[first, first + count), its width and its top.
struct Stretch {
  std::size_t first = 0;
  std::size_t count = 0;
  int32_t l = 0;
  int32_t y = 0;
};

// The lines of a layout. Only the current one matters to the walk itself, so a measuring layout
// keeps that one alone; a drawing one keeps them all, the first few without an allocation (most
// layouts the text field asks for are a line or two).
class Stretches {
 public:
  explicit Stretches(bool keepall) : keepall_(keepall) {}
  Stretch& back() { return n_ <= kInPlace ? inplace_[n_ - 1] : more_.back(); }
  void push_back(const Stretch& s) {
    if (!keepall_) n_ = 0;
    if (n_ < kInPlace) inplace_[n_] = s;
    else more_.push_back(s);
    ++n_;
  }
  std::size_t size() const { return n_; }
  const Stretch& operator[](std::size_t i) const { return i < kInPlace ? inplace_[i] : more_[i - kInPlace]; }

 private:
  static constexpr std::size_t kInPlace = 4;
  bool keepall_;
  std::size_t n_ = 0;
  std::array<Stretch, kInPlace> inplace_;
  std::vector<Stretch> more_;
};

// Removes the spacing after a line's last character.
void TrimSpacing(Stretch& s, int32_t hspacing, float sx) {
  if (s.l > 0) s.l = TruncSat(float(s.l) - float(hspacing) * sx);
}


// One walk in a fixed order of steps, kept whole: its quirks (the dropped break character, the
// height limit that reports the line that did not fit, the count the text field maps positions
// with) are what callers rely on.
// NOTE: a character's glyph width is looked up once for the overflow test and used again when it
// is placed on the same line; codes 0..255 are read from the font's table in place, with no table
// of widths made per call.
Vector LayOut(const Font& f, std::u16string_view text, const std::optional<Vector>& box,
              int32_t unscaled, Stretches& lines) {
  if (!f.image) return Vector{};
  float sx = 1, sy = 1;
  if (unscaled == 0) GetScale(sx, sy);
  const bool kerns = Kerns(f);
  const int32_t* widths = f.charw.data();
  const std::size_t nwidths = f.charw.size();
  auto glyphwidth = [&](int32_t cp) {
    if (uint32_t(cp) < 256u) return std::size_t(cp) < nwidths ? widths[cp] : 0;
    return f.GlyphWidth(cp);
  };
  // The code point at index k, and the kerning between it and the one before it on a line that
  // starts at first (0 at the line's start).
  auto code = [&](std::size_t k) { return text[k] < 0xD800 ? int32_t(text[k]) : CodePointAt(text, k); };
  auto kern = [&](std::size_t k, std::size_t first) {
    if (!kerns || k <= first) return 0;
    std::size_t q = k - 1;
    if (JoinedAt(text, q) && q > first) --q;
    return f.set->Kerning(code(q), code(k));
  };
  // What the character at k adds to its line: its advance, the spacing and its kerning (nothing
  // for the low half of a surrogate pair).
  auto advance = [&](std::size_t k, std::size_t first) {
    if (JoinedAt(text, k)) return 0;
    return AddWrap(AddWrap(f.hspacing, glyphwidth(code(k))), kern(k, first));
  };
  const bool wrap = box && box->x != 0;
  const bool limitheight = box && box->y != 0;
  std::size_t n = text.size();
  if (box && box->z > 0) n = std::min<std::size_t>(n, std::size_t(box->z));
  text = text.substr(0, n);  // a pair cut by the character limit is a lone half

  Vector result;
  int32_t lineY = 0;
  lines.push_back(Stretch{});
  std::size_t brk = 0;  // 1-based break place; 0 = none
  bool stopped = false;
  for (std::size_t p = 1; p <= n;) {
    const int32_t c = code(p - 1);
    if (c == 32 || c == 45) brk = p;
    const bool lineend = c == 10 || c == 13 || c == 255;  // isnewline
    Stretch* cur = &lines.back();
    bool ends = lineend;
    // The overflow test takes the bare glyph width (and its kerning), without the spacing.
    bool known = false;  // the advance of the character at p - 1 on this line is tested
    int32_t tested = 0;
    if (!ends && wrap && !JoinedAt(text, p - 1)) {
      const int32_t gw = glyphwidth(c), k = cur->count ? kern(p - 1, cur->first) : 0;
      ends = float(cur->l) + float(AddWrap(gw, k)) * sx > float(box->x);  // exact float sum: see Widen
      tested = AddWrap(AddWrap(f.hspacing, gw), k);
      known = !ends;
    }
    bool nothingtoplace = false;
    if (ends) {
      lineY = TruncSat(float(lineY) + float(AddWrap(f.vspacing, f.charh)) * sy);
      TrimSpacing(*cur, f.hspacing, sx);
      if (limitheight && float(lineY) + float(f.charh) * sy > float(box->y)) {
        stopped = true;
        break;
      }
      if (!lineend && brk != 0) {
        if (brk < p) {  // word move: the characters after the break go to the new line
          const std::size_t k = p - brk - 1;
          for (std::size_t q = p - 1; q > brk; --q)
            cur->l = TruncSat(float(cur->l) - float(advance(q - 1, cur->first)) * sx);
          cur->count -= k;
          result.z = SubWrap(result.z, int32_t(k));
          p = brk + 1;
        } else {  // the space or hyphen that does not fit is dropped, but counted
          result.z = AddWrap(result.z, 1);
          ++p;
          nothingtoplace = p > n;
        }
      }
      brk = 0;
      result.x = std::max(result.x, cur->l);
      lines.push_back(Stretch{p - 1, 0, 0, lineY});
    }
    if (nothingtoplace) break;
    if (!lineend) {  // a line end is consumed but kept on no line
      Stretch& line = lines.back();
      if (line.count == 0) line.first = p - 1;
      ++line.count;
      const int32_t adv = known ? tested : advance(p - 1, line.first);
      line.l = Widen(line.l, adv, sx);
    }
    result.z = AddWrap(result.z, 1);
    ++p;
  }

  result.y = TruncSat(float(lineY) + float(f.charh) * sy);
  if (!stopped) TrimSpacing(lines.back(), f.hspacing, sx);
  result.x = std::max(result.x, lines.back().l);
  return result;
}

}  // namespace

Vector LayoutOld(const Font& f, std::u16string_view text, const std::optional<Vector>& box,
                 int32_t unscaled, std::vector<lin>* out) {
  Stretches lines(out != nullptr);
  const Vector result = LayOut(f, text, box, unscaled, lines);
  if (out) {
    out->clear();
    out->reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      out->push_back(lin{String(text.substr(lines[i].first, lines[i].count)), lines[i].l, lines[i].y});
  }
  return result;
}

Vector Font::DrawOld(const String& text, int32_t x, int32_t y, int32_t align,
                     std::optional<Vector> box, int32_t draw, int32_t unscaled,
                     const Ref<Pixmap>& pixmap, const PixelBlend& blend) {
  Stretches lines(draw != 0);
  const Vector result = LayOut(*this, text, box, unscaled, lines);
  if (draw == 0) return result;
  const std::u16string_view view = text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Stretch& l = lines[i];
    int32_t px = x;
    const int32_t span = box ? box->x : result.x;
    if (align == RALIGN) px = SubWrap(AddWrap(x, span), l.l);
    else if (align == CENTER) px = SubWrap(AddWrap(x, span / 2), l.l / 2);
    DrawGlyphRun(*this, view.substr(l.first, l.count), px, AddWrap(y, l.y), unscaled, pixmap, blend);
  }
  return result;
}

}  // namespace orbivane
