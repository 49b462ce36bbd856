// Font sets: the pages beyond codes 0..255, kerning pairs and the replacement glyph; finding the
// glyph that draws a code point (the font, its fallbacks, the replacement, a box); and the "gset"
// container that stores a set in one file (its layout is in font.h).
#include <algorithm>
#include <cstdint>

#include "font/font.h"
#include "font/layout_internal.h"
#include "font/wrap_internal.h"
#include "image/png.h"

namespace orbivane {
namespace {

constexpr int32_t kMagicSet = 0x74657367;  // "gset"
constexpr int32_t kSetVersion = 1;
constexpr int32_t kBlocks = 0x1100;        // blocks 0 .. 0x10FF
constexpr int32_t kMaxCodePoint = 0x10FFFF;

uint64_t PairKey(int32_t first, int32_t second) { return uint64_t(uint32_t(first)) << 32 | uint32_t(second); }

bool PairLess(const KernPair& a, const KernPair& b) { return PairKey(a.first, a.second) < PairKey(b.first, b.second); }

// ---- the box ---------------------------------------------------------------------------------

// The box that stands for a missing glyph in a font without a replacement: a one-pixel outline,
// half the cell height wide (at least 3), from a sixth of the height down to a sixth above the
// bottom; white, so it takes the text's colour. Cells above 1024 rows get the box of 1024.
constexpr int32_t kMaxBoxHeight = 1024;

int32_t BoxHeight(const Font& f) { return std::clamp(f.charh, 0, kMaxBoxHeight); }
int32_t BoxWidth(int32_t h) { return h <= 0 ? 0 : std::max(3, h / 2); }

const Ref<Image>& BoxImage(int32_t h) {
  Ref<Image>& box = fontmodule().boxes[h];
  if (box) return box;
  const int32_t w = BoxWidth(h);
  Ref<Pixmap> p = CreatePixmap(w, h, PixelFormat::RGBA8888, 4);
  const int32_t top = h / 6, bottom = h - 1 - h / 6, left = 1, right = w - 2;
  for (int32_t y = top; y <= bottom; ++y)
    for (int32_t x = left; x <= right; ++x)
      if (y == top || y == bottom || x == left || x == right) p->WritePixel(x, y, 0xFFFFFFFFu);
  box = LoadAnimImage(p, w, h, 0, 1, 0);
  return box;
}

// How far down a fallback's cells go so that its baseline meets the font's: by their base rows
// when both fonts give one inside their cells, else not at all (top on top).
int32_t BaselineShift(const Font& f, const Font& fb) {
  const bool known = f.base > 0 && f.base <= f.charh && fb.base > 0 && fb.base <= fb.charh;
  return known ? f.base - fb.base : 0;
}

// The glyph of a code point in f itself, when it has one.
bool OwnGlyph(const Font& f, int32_t cp, GlyphCell& out) {
  if (uint32_t(cp) < 256u) {
    out = FindGlyph(f, cp);
    return true;
  }
  if (!f.set || uint32_t(cp) > uint32_t(kMaxCodePoint)) return false;
  const FontPage* page = f.set->Page(cp >> 8);
  if (!page || !page->Has(cp & 255)) return false;
  const Font& g = *page->glyphs;
  out = GlyphCell{&g.image, cp & 255, g.maxw, g.charh, g.CharWidth(cp & 255)};
  return true;
}

// ---- reading ---------------------------------------------------------------------------------

// One page after its block number: coverage, then a plain font record (never a set: no nesting).
Ref<Font> ReadPageRecord(Stream& s, FontPage& page) {
  s.ReadBytes(page.coverage.data(), page.coverage.size());
  const int32_t magic = s.ReadInt();
  return ReadFontRecord(s, magic);
}

// The replacement glyph, when the flag says one follows; false for a flag other than 0 or 1 or a
// glyph that does not decode.
bool ReadReplacement(Stream& s, FontSet& set) {
  const int32_t flag = s.ReadByte();
  if (flag == 0) return true;
  if (flag != 1) return false;
  set.replacementw = s.ReadInt();
  Ref<Pixmap> cell = readpngstream(s);
  if (!cell) return false;
  set.replacement = LoadAnimImage(cell, cell->Width(), cell->Height(), 0, 1, 0);
  return true;
}

// The kerning pairs: in increasing order, each once, code points in range. Read one by one, so
// memory follows what the stream really holds, whatever count it claims.
bool ReadPairs(Stream& s, FontSet& set) {
  const int32_t count = s.ReadInt();
  if (count < 0 || count > kMaxKernPairs) return false;
  std::vector<KernPair> pairs;
  for (int32_t k = 0; k < count; ++k) {
    KernPair p;
    p.first = s.ReadInt();
    p.second = s.ReadInt();
    p.adjust = int16_t(s.ReadShort());
    if (uint32_t(p.first) > uint32_t(kMaxCodePoint) || uint32_t(p.second) > uint32_t(kMaxCodePoint)) return false;
    if (!pairs.empty() && !PairLess(pairs.back(), p)) return false;
    pairs.push_back(p);
  }
  set.SetKerning(std::move(pairs));
  return true;
}

// ---- writing ---------------------------------------------------------------------------------

// What a pair's adjust can be stored as.
bool StorableAdjust(int32_t a) { return a >= INT16_MIN && a <= INT16_MAX; }

bool WritePage(Stream& s, int32_t block, const std::array<uint8_t, 32>& coverage, const Font& record,
               Font::Sheet sheet) {
  MemoryStream bytes;
  if (record.Write(bytes, sheet) != 0) return false;
  s.WriteShort(block);
  s.WriteBytes(coverage.data(), coverage.size());
  s.WriteBytes(bytes.Bytes().data(), bytes.Bytes().size());
  return true;
}

// A record of f alone (its set, kerning switch and fallbacks left out), to write as page 0.
Font RecordOnly(const Font& f) {
  Font r;
  r.stagger = f.stagger;
  r.image = f.image;
  r.charw = f.charw;
  r.charh = f.charh;
  r.maxw = f.maxw;
  r.base = f.base;
  r.top = f.top;
  r.name = f.name;
  r.author = f.author;
  r.hspacing = f.hspacing;
  r.vspacing = f.vspacing;
  return r;
}

}  // namespace

// ---- code points -----------------------------------------------------------------------------

int32_t CodePointAt(std::u16string_view text, std::size_t i, int* units) {
  const char16_t c = text[i];
  if ((c & 0xFC00) == 0xD800 && i + 1 < text.size() && (text[i + 1] & 0xFC00) == 0xDC00) {
    if (units) *units = 2;
    return 0x10000 + ((int32_t(c) - 0xD800) << 10) + (int32_t(text[i + 1]) - 0xDC00);
  }
  if (units) *units = 1;
  return c;
}

// ---- the set ---------------------------------------------------------------------------------

bool FontSet::AddPage(const FontPage& page) {
  if (page.block < 1 || page.block >= kBlocks || !page.glyphs) return false;
  if (index_.empty()) index_.assign(std::size_t(kBlocks), 0);
  if (int16_t at = index_[std::size_t(page.block)]) {
    pages_[std::size_t(at - 1)] = page;
    return true;
  }
  auto where = std::lower_bound(pages_.begin(), pages_.end(), page.block,
                                [](const FontPage& p, int32_t b) { return p.block < b; });
  pages_.insert(where, page);
  for (std::size_t k = 0; k < pages_.size(); ++k) index_[std::size_t(pages_[k].block)] = int16_t(k + 1);
  return true;
}

const FontPage* FontSet::Page(int32_t block) const {
  if (index_.empty() || uint32_t(block) >= uint32_t(kBlocks)) return nullptr;
  const int16_t at = index_[std::size_t(block)];
  return at ? &pages_[std::size_t(at - 1)] : nullptr;
}

void FontSet::SetKerning(std::vector<KernPair> pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), PairLess);
  // Of equal pairs the last given counts: keep the last of each run.
  std::vector<KernPair> kept;
  kept.reserve(pairs.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const bool last = k + 1 == pairs.size() || PairLess(pairs[k], pairs[k + 1]);
    if (last && pairs[k].adjust != 0) kept.push_back(pairs[k]);
  }
  pairs_ = std::move(kept);
  latin_.clear();
  for (const KernPair& p : pairs_) {
    if (uint32_t(p.first) >= 256u || uint32_t(p.second) >= 256u) continue;
    if (latin_.empty()) latin_.assign(256 * 256, 0);
    // NOTE: an adjust beyond 8 bits is looked up in pairs_; the table stays small enough to
    // stay in the cache while a Latin text is measured.
    const bool near = p.adjust > INT8_MIN && p.adjust <= INT8_MAX;
    latin_[std::size_t(p.first) << 8 | std::size_t(p.second)] = near ? int8_t(p.adjust) : kFarKern;
  }
}

int32_t FontSet::KerningFar(int32_t first, int32_t second) const {
  const uint64_t key = PairKey(first, second);
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                             [](const KernPair& p, uint64_t k) { return PairKey(p.first, p.second) < k; });
  return it != pairs_.end() && PairKey(it->first, it->second) == key ? it->adjust : 0;
}

// ---- finding glyphs --------------------------------------------------------------------------

GlyphCell FindGlyphSlow(const Font& f, int32_t cp) {
  GlyphCell g;
  if (OwnGlyph(f, cp, g)) return g;
  // NOTE: only the fallbacks' own glyphs are tried, not their fallbacks, so fonts that name each
  // other cannot loop.
  for (const Ref<Font>& fb : f.fallbacks)
    if (fb && uint32_t(cp) >= 256u && OwnGlyph(*fb, cp, g)) {
      g.dy = BaselineShift(f, *fb);
      return g;
    }
  if (f.set && f.set->replacement) {
    const Ref<Image>& r = f.set->replacement;
    return GlyphCell{&r, 0, ImageWidth(r), ImageHeight(r), f.set->replacementw};
  }
  const int32_t h = BoxHeight(f);
  if (h <= 0) return GlyphCell{};
  return GlyphCell{&BoxImage(h), 0, BoxWidth(h), h, BoxWidth(h)};
}

int32_t Font::GlyphWidth(int32_t codepoint) const { return FindGlyph(*this, codepoint).width; }

int32_t Font::HasGlyph(int32_t codepoint) const {
  GlyphCell g;
  return OwnGlyph(*this, codepoint, g) ? 1 : 0;
}

int32_t Font::Kerning(int32_t first, int32_t second) const {
  return Kerns(*this) ? set->Kerning(first, second) : 0;
}

// ---- wrapping with a font ----------------------------------------------------------------------

namespace {

// A font's measurer for the word wrap: glyph advances with the spacing, kerning within a line,
// surrogate pairs as one character (the low half measures 0 and is joined to the high half).
struct FontWidth {
  const Font& f;
  const FontSet* kerning;               // nullptr: no kerning
  const int8_t* latin = nullptr;       // the pairs within codes 0..255, when there are any
  bool table = false;                   // the record has all 256 widths: advance holds them
  std::array<int64_t, 256> advance{};   // width + hspacing of codes 0..255

  FontWidth(const Font& font, const FontSet* k) : f(font), kerning(k) {
    latin = kerning ? kerning->LatinKerning() : nullptr;
    table = f.charw.size() >= 256;
    for (int c = 0; table && c < 256; ++c) advance[std::size_t(c)] = int64_t(f.charw[std::size_t(c)]) + f.hspacing;
  }
  int64_t Code(int32_t c) const { return int64_t(f.GlyphWidth(c)) + f.hspacing; }
  int64_t Advance(std::u16string_view text, int64_t i, int64_t start) const {
    const std::size_t k = std::size_t(i);
    const char16_t c = text[k];
    if (c < 256 && table) {  // the common case: a code of the record, kerned against another
      if (!kerning || i <= start) return advance[c];
      const char16_t p = text[k - 1];
      if (p < 256) {
        const int8_t a = latin ? latin[std::size_t(p) << 8 | c] : 0;
        return advance[c] + (a != FontSet::kFarKern ? a : kerning->Kerning(p, c));
      }
    }
    if (JoinedAt(text, k)) return 0;
    const int32_t cp = c < 0xD800 ? int32_t(c) : CodePointAt(text, k);
    int64_t w = int64_t(FindGlyph(f, cp).width) + f.hspacing;
    if (kerning && i > start) {
      std::size_t p = k - 1;
      if (JoinedAt(text, p) && int64_t(p) > start) --p;
      w += kerning->Kerning(CodePointAt(text, p), cp);
    }
    return w;
  }
  bool Joined(std::u16string_view text, int64_t i) const { return JoinedAt(text, std::size_t(i)); }
};

}  // namespace

std::vector<linedata> WrapLines(std::u16string_view text, int32_t width, const Font& f,
                                int32_t lookback, int32_t hyphenate, const String& suffix) {
  std::vector<linedata> lines;
  const FontWidth m(f, Kerns(f) ? f.set.get() : nullptr);
  wrapping::Wrap(text, width, m, lookback, hyphenate, suffix, lines, nullptr);
  return lines;
}

// ---- the container -----------------------------------------------------------------------------

Ref<Font> ReadFontSet(Stream& s) {
  if (s.ReadShort() != kSetVersion) return nullptr;
  const int32_t count = s.ReadShort();
  if (count < 1 || count > kMaxFontPages) return nullptr;
  if (s.ReadShort() != 0) return nullptr;  // the first page is block 0, the font's own record
  FontPage first;
  Ref<Font> font = ReadPageRecord(s, first);
  if (!font) return nullptr;
  auto set = std::make_shared<FontSet>();
  int32_t last = 0;
  for (int32_t k = 1; k < count; ++k) {
    FontPage page;
    page.block = s.ReadShort();
    if (page.block <= last || page.block >= kBlocks) return nullptr;
    last = page.block;
    page.glyphs = ReadPageRecord(s, page);
    if (!page.glyphs) return nullptr;
    set->AddPage(page);
  }
  if (!ReadReplacement(s, *set) || !ReadPairs(s, *set)) return nullptr;
  font->set = std::move(set);
  return font;
}

bool NeedsFontSet(const Font& f) {
  return f.set && (!f.set->Pages().empty() || !f.set->KerningPairs().empty() || f.set->replacement);
}

int32_t WriteFontSet(const Font& f, Stream& s, Font::Sheet sheet) {
  const FontSet& set = *f.set;
  // What Read could not give back equal is refused before a byte is written.
  if (set.KerningPairs().size() > std::size_t(kMaxKernPairs)) return -1;
  for (const KernPair& p : set.KerningPairs())
    if (!StorableAdjust(p.adjust) || uint32_t(p.first) > uint32_t(kMaxCodePoint) ||
        uint32_t(p.second) > uint32_t(kMaxCodePoint))
      return -1;
  if (set.replacement && !ImagePixmap(set.replacement, 0)) return -1;
  // Everything goes to memory first: a page or glyph that cannot be stored leaves s untouched.
  MemoryStream out;
  out.WriteInt(kMagicSet);
  out.WriteShort(kSetVersion);
  out.WriteShort(int32_t(set.Pages().size()) + 1);
  std::array<uint8_t, 32> all;
  all.fill(0xFF);
  if (!WritePage(out, 0, all, RecordOnly(f), sheet)) return -1;
  for (const FontPage& page : set.Pages())
    if (!WritePage(out, page.block, page.coverage, *page.glyphs, sheet)) return -1;
  out.WriteByte(set.replacement ? 1 : 0);
  if (set.replacement) {
    out.WriteInt(set.replacementw);
    if (!WritePngStream(out, *ImagePixmap(set.replacement, 0), 9)) return -1;
  }
  out.WriteInt(int32_t(set.KerningPairs().size()));
  for (const KernPair& p : set.KerningPairs()) {
    out.WriteInt(p.first);
    out.WriteInt(p.second);
    out.WriteShort(p.adjust);
  }
  s.WriteBytes(out.Bytes().data(), out.Bytes().size());
  return 0;
}

}  // namespace orbivane
