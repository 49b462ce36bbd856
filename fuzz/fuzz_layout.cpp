// wraptext, Size, Draw and DrawOld with arbitrary texts, width tables (zero, negative and huge
// widths included), spacing, stagger, scales (zero, negative, infinite, not a number), boxes and
// targets. Each call ends; wraptext's lines are the text cut in order (each line but the last takes
// at least one character, a dropped character is a space, an added one a hyphen) with the documented
// widths; the layouts count what they were given and never draw more glyphs than that.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "font/font.h"
#include "font/wrap.h"
#include "fuzz/fuzz_check.h"
#include "platform/graphics.h"
#include "backends/headless/headless.h"

using namespace orbivane;
using orbivane::fuzz::Int;

namespace {

// The full 16-bit code is compared, so 266 is not a line end here, although the width lookups mask
// it with 255 and give it the width of code 10.
bool IsLineEnd(char16_t c) { return c == 10 || c == 255; }

std::vector<String> ToVector(const ObjectList<String>& l) {
  std::vector<String> v;
  for (const String& s : l) v.push_back(s);
  return v;
}

// One wraptext call, checked against its text.
void CheckWrap(const String& text, int32_t width, const std::array<int32_t, 256>& widths,
               int32_t lookback, int32_t hyphenate, const String& suffix) {
  const std::vector<String> lines = ToVector(wraptext(text, width, widths, lookback, hyphenate, suffix));
  // Copied at once: the two calls that follow wrap the same text again and may leave their own
  // records, and this copy is what all later checks are made on.
  const std::vector<linedata> recs = wrappedlines();
  // The mask makes the function agree with a table lookup for codes above 255, and the unsigned
  // cast keeps a negative code inside the table too.
  const CharWidthFn fn = [&widths](int32_t c) { return widths[uint32_t(c) & 255u]; };
  FUZZ_CHECK(ToVector(wraptext(text, width, fn, lookback, hyphenate, suffix)) == lines,
             "the table and the width function wrap alike");
  const std::vector<linedata> returned = WrapLines(text, width, widths, lookback, hyphenate, suffix);
  // The four-iterator form also compares the lengths, so a missing or extra record fails as well
  // as a differing one.
  FUZZ_CHECK(std::equal(returned.begin(), returned.end(), recs.begin(), recs.end(),
                        [](const linedata& a, const linedata& b) {
                          return a.text == b.text && a.width == b.width && a.charstart == b.charstart;
                        }),
             "WrapLines returns the records wraptext leaves");

  const std::size_t n = text.size();
  FUZZ_CHECK(!lines.empty() && lines.size() == recs.size(), "one record per line, at least one line");
  FUZZ_CHECK(lines.size() <= n + 1, "every line but the last takes a character");
  // A negative width makes a line wider when its character is taken off, so the overflow rule at
  // the end of the loop is applied only when the limit and the whole table are at least 0.
  bool nonneg = width >= 0;
  for (int32_t w : widths) nonneg = nonneg && w >= 0;

  std::size_t next = 0;  // where the next line must start (or one later, past a dropped space)
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const linedata& r = recs[k];
    const bool last = k + 1 == lines.size();
    FUZZ_CHECK(r.text == lines[k], "a record holds its line");
    // Going through uint32_t turns a negative charstart into a huge position, which the next check
    // rejects before it is used as an index.
    const std::size_t cs = std::size_t(uint32_t(r.charstart));
    // With "ab cd" cut after "ab", next is 2; the following line may start at 2, or at 3 because
    // text[2] is a space. The test next < n comes before the index.
    FUZZ_CHECK(cs == next || (cs == next + 1 && next < n && text[next] == 32),
               "lines follow each other; only a space is skipped");
    // The length is tested first because the subtraction is unsigned and would wrap for a line
    // shorter than the suffix.
    FUZZ_CHECK(lines[k].size() >= suffix.size() &&
                   lines[k].compare(lines[k].size() - suffix.size(), suffix.size(), suffix) == 0,
               "every line ends with the suffix");
    const String body = lines[k].substr(0, lines[k].size() - suffix.size());
    // The body is the text from cs on, or that less one character plus an added hyphen.
    const bool plain = cs + body.size() <= n && text.compare(cs, body.size(), body) == 0;
    // For the text "hello", the body "hel-" fails the plain test but passes this one: its first
    // three characters match and the last is the added hyphen.
    const bool hyphened = !body.empty() && body.back() == 45 && cs + body.size() - 1 <= n &&
                          text.compare(cs, body.size() - 1, body, 0, body.size() - 1) == 0;
    FUZZ_CHECK(plain || hyphened, "a line is a piece of the text");
    // own counts the characters of the text this line used up, which excludes an added hyphen.
    std::size_t own = plain ? body.size() : body.size() - 1;
    if (plain && hyphened && !last) {
      // A hyphen in the text and an added one look alike: the next line's start decides.
      const std::size_t nc = std::size_t(uint32_t(recs[k + 1].charstart));
      // For "a-b" and the body "a-", both readings fit and own starts at 2. If the next line
      // starts at 1, the text's hyphen was left for it, so this one was added and own becomes 1;
      // if it starts at 2, own stays.
      if (cs + own != nc && !(cs + own + 1 == nc && text[cs + own] == 32)) own = body.size() - 1;
    }
    // Stops one short of own, since the last character taken may itself be the line end.
    for (std::size_t i = 0; i + 1 < own; ++i)
      FUZZ_CHECK(!IsLineEnd(text[cs + i]), "a line end always ends its line");
    if (!last) FUZZ_CHECK(own >= 1, "every line but the last takes a character");
    if (last) FUZZ_CHECK(cs + own == n, "the last line ends at the end of the text");
    // The body includes an added hyphen but not the suffix, so the hyphen counts towards the width
    // and the suffix does not. The sum is kept in 64 bits and cut to 32 for the comparison, which
    // lets huge widths wrap around instead of overflowing.
    int64_t sum = 0;
    for (char16_t c : body) sum += widths[c & 255];
    FUZZ_CHECK(r.width == int32_t(uint32_t(uint64_t(sum))), "a line's width is its characters' widths");
    // A line closed by a line end is exempt, because that character stays on the line and its own
    // width may push the sum past the limit. The last line is exempt as well.
    const bool overflowed = !last && !(own > 0 && IsLineEnd(text[cs + own - 1]));
    if (overflowed && nonneg && sum > width)
      FUZZ_CHECK(body.size() == 1, "only a lone character too wide for the line overflows it");
    next = cs + own;
  }
}

Ref<Font> MakeFont(FuzzedDataProvider& in) {
  auto f = std::make_shared<Font>();
  // One width fills the table first; the cases below then overwrite some or all entries, or
  // shorten it.
  f->charw.assign(256, in.ConsumeIntegralInRange<int32_t>(-2, 12));
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: break;  // every code alike
    case 1: {       // a repeating pattern of small widths
      int32_t pattern[7];
      for (int32_t& p : pattern) p = in.ConsumeIntegralInRange<int32_t>(-3, 20);
      for (int c = 0; c < 256; ++c) f->charw[c] = pattern[c % 7];
      break;
    }
    case 2:  // a few codes with any width at all
      for (int k = in.ConsumeIntegralInRange<int>(1, 8); k > 0; --k)
        f->charw[in.ConsumeIntegral<uint8_t>()] = Int(in, -100, 1000);
      break;
    default:  // a table that ends early
      // The harness asks CharWidth for all 256 codes, so this case also covers lookups past the
      // end of the table.
      f->charw.resize(in.ConsumeIntegralInRange<std::size_t>(0, 255));
      break;
  }
  f->hspacing = Int(in, -3, 5);
  f->vspacing = Int(in, -20, 10);
  f->charh = Int(in, -5, 30);
  f->stagger = in.ConsumeBool() ? 0 : Int(in, -4, 8);
  // A draw of 0 leaves the font without an image, for which the layouts are expected to return an
  // all-zero Vector.
  if (in.ConsumeIntegralInRange<int>(0, 7) != 0) {
    const int cw = in.ConsumeIntegralInRange<int>(0, 3), ch = in.ConsumeIntegralInRange<int>(0, 3);
    // Room for 16 by 16 cells, the 256 frames loaded below, plus one pixel each way, so that a
    // cell size of 0 still gives a sheet of at least one pixel.
    auto sheet = CreatePixmap(16 * cw + 1, 16 * ch + 1, PixelFormat::RGBA8888);
    if (sheet)
      for (int y = 0; y < sheet->Height(); ++y)
        for (int x = 0; x < sheet->Width(); ++x) sheet->WritePixel(x, y, uint32_t(x * 0x01020304 + y));
    f->image = LoadAnimImage(sheet, cw, ch, 0, 256, 0);
  }
  if (in.ConsumeBool()) f->setpixcolor(in.ConsumeIntegral<int32_t>());
  return f;
}

// The layouts take x as the wrap width, y as the height limit and z as the character limit, and 0
// switches each of them off. A negative x or y still counts as a limit; a negative z differs
// between Draw and DrawOld.
std::optional<Vector> Box(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return std::nullopt;
  return Vector::Create(Int(in, -10, 300), Int(in, -10, 120), Int(in, -3, 60));
}

// Counts what is pending since the last Cls(), so a caller must clear the list before the call it
// wants to measure.
int ImagesDrawn() {
  int n = 0;
  for (const DrawCommand& c : PendingDrawList()) n += c.kind == DrawKind::Image;
  return n;
}

// The characters a box leaves to Draw (a negative z leaves none) and to DrawOld (only z > 0 limits).
std::size_t DrawLimit(const String& t, const std::optional<Vector>& box) {
  if (!box || box->z == 0) return t.size();
  return box->z < 0 ? 0 : std::min(t.size(), std::size_t(box->z));
}
std::size_t DrawOldLimit(const String& t, const std::optional<Vector>& box) {
  return box && box->z > 0 ? std::min(t.size(), std::size_t(box->z)) : t.size();
}


// ---- the documented algorithms, step by step, where their arithmetic is exact -------------------

// wraptext as documented, for widths where every choice is made by the text itself: hyphenation
// on, every character at least 1 wide and the width room for two characters and a hyphen.
std::vector<String> WrapAsDocumented(const String& text, int32_t width,
                                     const std::array<int32_t, 256>& widths, int32_t lookback,
                                     const String& suffix) {
  // The search below looks at no more than lookback - 1 characters: 9 covers i - 1 down to i - 8,
  // and 1 or less finds no break at all.
  if (lookback == -1) lookback = 9;
  auto cw = [&](int64_t k) { return int64_t(widths[text[std::size_t(k)] & 255]); };
  auto isbreak = [&](int64_t k) { return ishyphenbreak(text, int32_t(k)) == 1; };
  const int64_t n = int64_t(text.size());
  std::vector<String> lines;
  // Both ends are inclusive, so b = a - 1 gives an empty line. That is how an empty text, or one
  // that ends in a line end, gets its empty last line.
  auto emit = [&](int64_t a, int64_t b, bool hyphen) {
    lines.push_back(text.substr(std::size_t(a), std::size_t(b - a + 1)) + (hyphen ? u"-" : u"") + suffix);
  };
  int64_t i = 0, w = 0, start = 0;
  for (;;) {
    if (i < n) w += cw(i);
    // Tested before the width, so a line end closes its line and stays on it even when it would
    // not fit.
    if (i < n && IsLineEnd(text[std::size_t(i)])) {
      emit(start, i, false);
      start = i + 1, i = start, w = 0;
      continue;
    }
    if (w <= width) {
      if (++i < n) continue;
      emit(start, n - 1, false);
      return lines;
    }
    // Character i no longer fits. The search runs back from the one before it and stops short of
    // the line's first character; a break at j keeps j on this line.
    int64_t j = i - 1, skip = 0;
    bool found = false;
    while (j > start && i - j < lookback) {
      if (text[std::size_t(j)] == 32 || isbreak(j)) {
        found = true;
        break;
      }
      --j;
    }
    // With no break found, characters are given back until they free the hyphen's width. With a
    // limit of 20, letters 3 wide and a hyphen of 5, the seventh letter overflows at 21; two
    // letters are given back and the line is four letters and a hyphen, 17 wide.
    if (!found) {
      int64_t extra = 0, m = 0;
      for (j = i - 1; extra < widths[45]; --j) extra += cw(j), ++m;
      // When one character would make room for the hyphen and the overflowing one is a space, the
      // word already ends here: the character is restored, no hyphen is added and the space is
      // dropped. That is the skipped space CheckWrap allows.
      if (m <= 1 && text[std::size_t(i)] == 32) j += m, found = true, skip = 1;
    }
    emit(start, j, !found);
    // Characters after the cut are measured again from zero as part of the next line.
    start = j + 1 + skip, i = start, w = 0;
  }
}

// The low half of a surrogate pair (its high half just before it): part of that character.
bool Joined(const String& t, std::size_t i) {
  return i > 0 && (t[i] & 0xFC00) == 0xDC00 && (t[i - 1] & 0xFC00) == 0xD800;
}
// The width the layouts give the character at i: its glyph's (the box for a code the font lacks),
// nothing for the low half of a pair.
int64_t GlyphAt(const Font& f, const String& t, std::size_t i) {
  return Joined(t, i) ? 0 : f.GlyphWidth(CodePointAt(t, i));
}
// The frame a code point draws: its own below 256, else frame 0 of the box.
int64_t FrameOf(int32_t cp) { return cp < 256 ? cp : 0; }
// Whether a code point draws anything: the box of a font whose cells have no height does not.
bool Inked(const Font& f, int32_t cp) { return cp < 256 || f.charh > 0; }

// While a line is open, l includes an hspacing after its last character; that is taken off again
// when the line closes, if l is positive.
struct RefLine {
  String t;
  int64_t l = 0, y = 0;
};

// DrawOld's layout as documented, unscaled.
Vector DrawOldAsDocumented(const Font& f, const String& whole, const std::optional<Vector>& box,
                           std::vector<RefLine>& lines) {
  if (!f.image) return Vector{};
  int64_t rx = 0, rz = 0, lineY = 0;
  std::size_t n = whole.size();
  if (box && box->z > 0) n = std::min(n, std::size_t(box->z));
  const String text = whole.substr(0, n);
  lines.assign(1, RefLine{});
  std::size_t brk = 0;
  bool stopped = false;
  for (std::size_t p = 1; p <= n;) {
    const int32_t c = CodePointAt(text, p - 1);
    if (c == 32 || c == 45) brk = p;
    const bool lineend = isnewline(c) == 1;
    bool nothing = false;
    const bool over = box && box->x != 0 && !Joined(text, p - 1) && lines.back().l + GlyphAt(f, text, p - 1) > box->x;
    if (lineend || over) {
      RefLine& cur = lines.back();
      lineY += f.vspacing + f.charh;
      if (cur.l > 0) cur.l -= f.hspacing;
      if (box && box->y != 0 && lineY + f.charh > box->y) {
        stopped = true;
        break;
      }
      if (!lineend && brk != 0) {
        if (brk < p) {
          const std::size_t k = p - brk - 1;
          for (std::size_t q = brk + 1; q < p; ++q)
            if (!Joined(text, q - 1)) cur.l -= f.hspacing + GlyphAt(f, text, q - 1);
          cur.t.resize(cur.t.size() - k);
          rz -= int64_t(k);
          p = brk + 1;
        } else {
          ++rz;
          ++p;
          nothing = p > n;
        }
      }
      brk = 0;
      rx = std::max(rx, cur.l);
      lines.push_back(RefLine{u"", 0, lineY});
    }
    if (nothing) break;
    if (!lineend) {
      lines.back().t.push_back(text[p - 1]);
      if (!Joined(text, p - 1)) lines.back().l += f.hspacing + GlyphAt(f, text, p - 1);
    }
    ++rz;
    ++p;
  }
  const int64_t ry = lineY + f.charh;
  if (!stopped && lines.back().l > 0) lines.back().l -= f.hspacing;
  rx = std::max(rx, lines.back().l);
  return Vector::Create(int32_t(rx), int32_t(ry), int32_t(rz));
}

// Draw's glyphs as documented, unscaled, at (0, 0): (frame, x, y) of each, and the result. The
// lines of a wrapping box come from wraptext itself (checked above on its own).
Vector DrawAsDocumented(const Font& f, const String& text, int32_t align,
                        const std::optional<Vector>& box, std::vector<std::array<int64_t, 3>>& glyphs) {
  glyphs.clear();
  if (!f.image) return Vector{};
  const int32_t boxw = box ? box->x : 0, boxh = box ? box->y : 0, boxz = box ? box->z : 0;
  String t = text;
  if (boxz < 0) t.clear();
  else if (boxz > 0) t = t.substr(0, std::min(t.size(), std::size_t(boxz)));
  auto adv = [&](const String& s, std::size_t i) { return Joined(s, i) ? 0 : GlyphAt(f, s, i) + f.hspacing; };
  std::vector<std::pair<String, int64_t>> lines;
  if (boxw != 0) {
    for (const linedata& l : WrapLines(t, boxw, f, 15)) lines.push_back({l.text, l.width});
  } else {
    String cur;
    int64_t w = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (IsLineEnd(t[i])) {
        lines.push_back({cur, w});
        cur.clear(), w = 0;
      } else {
        w += adv(t, i), cur.push_back(t[i]);
      }
    }
    lines.push_back({cur, w});
  }
  int64_t rx = 0, ry = 0, lineY = 0;
  for (const auto& [line, width] : lines) {
    if (boxh != 0 && lineY + f.charh > boxh) break;
    ry = lineY + f.charh;
    rx = std::max(rx, width);
    int64_t offset = 0;
    if (align == Font::RALIGN) offset = int64_t(boxw) - rx;
    else if (align == Font::CENTER) offset = (int64_t(boxw) - rx) / 2;
    int64_t pen = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (Joined(line, i)) continue;
      if (Inked(f, CodePointAt(line, i)))
        glyphs.push_back({FrameOf(CodePointAt(line, i)), int64_t(float(int32_t(uint32_t(uint64_t(offset + pen))))), lineY});
      pen += adv(line, i);
    }
    lineY += f.charh + f.vspacing;
  }
  return Vector::Create(int32_t(rx), int32_t(ry), 0);
}

// With both metrics at 1000, 400 characters advance 800,000, well below the 16,777,216 up to which
// a float is exact.
bool Moderate(int64_t v) { return v >= -1000 && v <= 1000; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessBackend& backend = InstallHeadless();
  (void)backend;
  FuzzedDataProvider in(data, size);
  ResetFontModule();
  Ref<Font> font = MakeFont(in);
  setfont(font);
  const String text = fuzz::Text(in, 400);
  const float sx = fuzz::Scale(in), sy = fuzz::Scale(in);

  // wraptext on its own, as Size, Draw and the text field call it and with odd arguments.
  std::array<int32_t, 256> widths;
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:  // the font's own
      for (int c = 0; c < 256; ++c) widths[c] = font->CharWidth(c);
      break;
    case 1: {  // a repeating pattern of ordinary widths
      int32_t pattern[5];
      for (int32_t& p : pattern) p = in.ConsumeIntegralInRange<int32_t>(1, 12);
      for (int c = 0; c < 256; ++c) widths[c] = pattern[c % 5];
      break;
    }
    default:
      for (int c = 0; c < 256; ++c)
        widths[c] = in.ConsumeIntegralInRange<int>(0, 3) ? font->CharWidth(c) : Int(in, -5, 50);
      break;
  }
  const int32_t wrapwidth = Int(in, -10, 200);
  const int32_t lookback = in.ConsumeBool() ? -1 : Int(in, -2, 20);
  const String suffix = in.ConsumeBool() ? String() : fuzz::Text(in, 3);
  const int32_t hyphenate = in.ConsumeIntegralInRange<int32_t>(0, 2);
  CheckWrap(text, wrapwidth, widths, lookback, hyphenate, suffix);
  const int32_t widest = *std::max_element(widths.begin(), widths.end());
  const bool plain = *std::min_element(widths.begin(), widths.end()) >= 1 && widest <= 1000 &&
                     hyphenate == 1 && int64_t(wrapwidth) >= 2 * int64_t(widest) + widths[45];
  if (plain)
    FUZZ_CHECK(ToVector(wraptext(text, wrapwidth, widths, lookback, hyphenate, suffix)) ==
                   WrapAsDocumented(text, wrapwidth, widths, lookback, suffix),
               "wraptext follows the documented steps");

  // Measuring.
  const std::optional<Vector> sizebox = Box(in);
  FUZZ_CHECK(font->Size(text, sizebox).z == int32_t(text.size()), "Size counts the whole text");
  (void)font->linelength(text);

  // Draw and DrawOld: measuring and drawing agree, and the counts stay inside the text.
  SetScale(sx, sy);
  const int32_t x = Int(in, -50, 200), y = Int(in, -50, 200), align = in.ConsumeIntegralInRange(-1, 3);
  const int32_t unscaled = in.ConsumeIntegralInRange(0, 1);
  const std::optional<Vector> box = Box(in);
  Ref<Pixmap> target;
  if (in.ConsumeIntegralInRange<int>(0, 3) == 0) target = CreatePixmap(11, 9, PixelFormat::BGRA8888);

  Cls();
  const Vector measured = font->Draw(text, x, y, align, box, 0, unscaled);
  FUZZ_CHECK(ImagesDrawn() == 0, "Draw with draw 0 draws nothing");
  const Vector drawn = font->Draw(text, x, y, align, box, 1, unscaled, target);
  FUZZ_CHECK(measured == drawn, "Draw measures what it draws");
  FUZZ_CHECK(drawn.z == 0, "Draw's z is 0");
  FUZZ_CHECK(std::size_t(ImagesDrawn()) <= 2 * DrawLimit(text, box),
             "a glyph per character at most, plus a hyphen per line");

  Cls();
  const Vector oldmeasured = font->DrawOld(text, x, y, align, box, 0, unscaled);
  FUZZ_CHECK(ImagesDrawn() == 0, "DrawOld with draw 0 draws nothing");
  const Vector olddrawn = font->DrawOld(text, x, y, align, box, 1, unscaled, target);
  FUZZ_CHECK(oldmeasured == olddrawn, "DrawOld measures what it draws");
  const std::size_t limit = DrawOldLimit(text, box);
  FUZZ_CHECK(olddrawn.z >= 0 && std::size_t(olddrawn.z) <= limit, "DrawOld consumes what it was given");
  if (!font->image) FUZZ_CHECK(olddrawn == Vector{}, "no image, no layout");
  else if (!box || box->y == 0)
    FUZZ_CHECK(std::size_t(olddrawn.z) == limit, "without a height limit DrawOld consumes it all");
  FUZZ_CHECK(ImagesDrawn() <= olddrawn.z, "DrawOld draws only characters it consumed");

  // Unscaled, with moderate metrics, the arithmetic is exact: the layout and every glyph's place
  // must be those of the documented steps.
  bool exact = font->stagger == 0 && Moderate(font->hspacing) && Moderate(font->vspacing) &&
               Moderate(font->charh);
  for (int c = 0; c < 256; ++c) exact = exact && Moderate(font->CharWidth(c));
  if (exact) {
    SetScale(1, 1);
    Cls();
    std::vector<RefLine> reflines;
    const Vector expected = DrawOldAsDocumented(*font, text, box, reflines);
    FUZZ_CHECK(font->DrawOld(text, 0, 0, Font::LALIGN, box, 1, 1) == expected,
               "DrawOld follows the documented steps");
    std::vector<std::array<int64_t, 3>> want, got;
    if (font->image)
      for (const RefLine& l : reflines) {
        int64_t pen = 0;
        for (std::size_t i = 0; i < l.t.size(); ++i) {
          if (Joined(l.t, i)) continue;
          if (Inked(*font, CodePointAt(l.t, i))) want.push_back({FrameOf(CodePointAt(l.t, i)), pen, l.y});
          pen += font->hspacing + GlyphAt(*font, l.t, i);
        }
      }
    for (const DrawCommand& c : PendingDrawList())
      if (c.kind == DrawKind::Image) got.push_back({c.frame, int64_t(c.x), int64_t(c.y)});
    FUZZ_CHECK(got == want, "DrawOld draws the documented lines");

    Cls();
    const Vector drawexpected = DrawAsDocumented(*font, text, align, box, want);
    FUZZ_CHECK(font->Draw(text, 0, 0, align, box, 1, 1) == drawexpected, "Draw follows the documented steps");
    got.clear();
    for (const DrawCommand& c : PendingDrawList())
      if (c.kind == DrawKind::Image) got.push_back({c.frame, int64_t(c.x), int64_t(c.y)});
    FUZZ_CHECK(got == want, "Draw places its glyphs as documented");
    SetScale(sx, sy);
  }

  (void)font->line(text, x, y, unscaled, target);
  SetScale(1, 1);
  return 0;
}
