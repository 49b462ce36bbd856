// The font file ("gont", and the older "font" without base and top) and the codecs it is built
// from: PNG datastreams, integer tables stored as PNG images, and complemented strings.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "font/font.h"
#include "font/layout_internal.h"
#include "image/png.h"

namespace orbivane {
namespace {

constexpr int32_t kMagicGont = 0x746E6F67;  // "gont"
constexpr int32_t kMagicFont = 0x746E6F66;  // "font", the older format
constexpr int32_t kMagicSet = 0x74657367;   // "gset", a font set (fontset.cpp)

// The glyph sheet and the width table as writepngstream writes them at level 9, the rows stored
// unfiltered.
// NOTE: sheets and tables are flat images: unfiltered they compress as well or better, and a font
// loads in four fifths of the time (libpng's row filters cost as much as the checksum).
bool WriteTablePng(Stream& s, const Pixmap& p) { return WritePngStream(s, p, 9, /*filtered=*/false); }

// W*W + H*H in 64 bits; the pair with the smallest is the table's shape.
int64_t SquareSum(const Vector& v) {
  return int64_t(v.x) * v.x + int64_t(v.y) * v.y;
}

// Vector::Sort where its 32-bit magnitude cannot wrap, the exact comparison beyond that.
// NOTE: pairs of tables longer than 32767 entries would wrap inside Vector::Magnitude and could
// pick a pair far too wide for a pixmap; the exact sum keeps such tables square-ish.
int ComparePairs(const Vector& a, const Vector& b) {
  auto small = [](const Vector& v) { return v.x < 32768 && v.y < 32768; };
  if (small(a) && small(b)) return Vector::Sort(a, b);
  return SquareSum(a) >= SquareSum(b) ? 1 : -1;
}

// The shape writeinttable gives a table of n entries: the first pair of the ascending order (the
// smallest W*W + H*H, the earlier pair on a tie). That pair also has the shortest longer side, so
// when it does not fit one pixmap no pair does: nullopt.
std::optional<Vector> TableShape(std::size_t n) {
  if (n == 0 || n > std::size_t(INT32_MAX)) return std::nullopt;
  std::vector<Vector> pairs = factorpairs(int64_t(n));
  Vector wh = pairs.front();
  for (const Vector& v : pairs)
    if (ComparePairs(v, wh) < 0) wh = v;
  if (!PixmapFits(wh.x, wh.y, PixelFormat::RGBA8888)) return std::nullopt;
  return wh;
}

// An inverted string gives back codes 0 to 254 only: 255 ends it early (and the fields after it
// are read from the wrong place), higher codes lose their high byte.
bool Invertible(const String& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 255; });
}

// Read cuts the sheet into 16 x 16 cells of its size div 16, so the image gives back the same
// glyphs when it is 256 frames of one size of at least 1 x 1 (a sheet of 16 x 16 px or more) and
// its sheet is a pixmap that keeps its size.
bool SheetStorable(const Ref<Image>& image) {
  const int w = ImageWidth(image), h = ImageHeight(image);
  if (ImageFrameCount(image) != 256) return false;
  if (!PixmapFits(int64_t{w} * 16, int64_t{h} * 16, PixelFormat::RGBA8888)) return false;
  for (int i = 0; i < 256; ++i) {
    Ref<Pixmap> frame = ImagePixmap(image, i);
    if (!frame || frame->Width() != w || frame->Height() != h) return false;
  }
  return true;
}

}  // namespace

// ---- the record ----------------------------------------------------------------------------

Ref<Font> Font::Read(Stream& s) {
  FontFailure why = FontFailure::None;
  return ReadFontWhy(s, why);
}

Ref<Font> ReadFontWhy(Stream& s, FontFailure& why) {
  const int32_t magic = s.ReadInt();
  const bool set = magic == kMagicSet;
  if (!set && magic != kMagicGont && magic != kMagicFont) {
    why = FontFailure::NotAFont;
    return nullptr;
  }
  Ref<Font> f = set ? ReadFontSet(s) : ReadFontRecord(s, magic);
  why = f ? FontFailure::None : set ? FontFailure::DamagedSet : FontFailure::Damaged;
  return f;
}

Ref<Font> ReadFontRecord(Stream& s, int32_t magic) {
  std::optional<int32_t> base, top;
  if (magic == kMagicGont) {
    base = s.ReadShort();
    top = s.ReadShort();
  } else if (magic != kMagicFont) {
    return nullptr;
  }
  auto f = std::make_shared<Font>();
  Ref<Pixmap> sheet = readpngstream(s);
  // NOTE: a sheet or table that does not decode gives no font at all; the stream is left wherever
  // libpng stopped, so nothing after it could be trusted anyway.
  if (!sheet) return nullptr;
  f->image = LoadAnimImage(sheet, sheet->Width() / 16, sheet->Height() / 16, 0, 256, 0);
  f->name = readinvertedstring(s);
  f->author = readinvertedstring(s);
  f->charh = s.ReadInt();
  f->base = base.value_or(f->charh);
  f->top = top.value_or(0);
  f->maxw = s.ReadInt();
  f->hspacing = s.ReadInt();
  f->vspacing = s.ReadInt();
  s.ReadByte();  // reserved
  std::optional<std::vector<int32_t>> widths = readinttable(s);
  if (!widths) return nullptr;
  f->charw = std::move(*widths);
  return f;
}

int32_t Font::Write(Stream& s) const { return Write(s, Sheet::Truecolour); }

int32_t Font::Write(Stream& s, Sheet sheet) const {
  if (NeedsFontSet(*this)) return WriteFontSet(*this, s, sheet);
  // What Read could not give back equal is refused before a byte is written.
  if (!SheetStorable(image) || !TableShape(charw.size()) || !Invertible(name) ||
      !Invertible(author))
    return -1;
  Ref<Pixmap> pixmap = constructpixmap();
  const bool indexed = sheet == Sheet::Indexed && CanWritePngIndexed(*pixmap);
  s.WriteInt(kMagicGont);
  s.WriteShort(base);
  s.WriteShort(top);
  if (!(indexed ? WritePngStreamIndexed(s, *pixmap, 9) : WriteTablePng(s, *pixmap))) return -1;
  writeinvertedstring(s, name);
  writeinvertedstring(s, author);
  s.WriteInt(charh);
  s.WriteInt(maxw);
  s.WriteInt(hspacing);
  s.WriteInt(vspacing);
  s.WriteByte(0);
  return writeinttable(s, charw);
}

Ref<Pixmap> Font::constructpixmap() const {
  Ref<Pixmap> frame0 = ImagePixmap(image, 0);
  int cw = frame0 ? frame0->Width() : 0;
  int ch = frame0 ? frame0->Height() : 0;
  Ref<Pixmap> sheet = CreatePixmap(ImageWidth(image) * 16, ImageHeight(image) * 16,
                                   PixelFormat::RGBA8888, 4);
  int frames = ImageFrameCount(image);
  for (int i = 0; i < frames; ++i) {
    Ref<Pixmap> fr = ImagePixmap(image, i);
    if (!fr) continue;
    int ox = cw * (i % 16), oy = ch * (i / 16);
    // Frames past the 256th, or larger than frame 0, have no place on the sheet.
    int w = std::min({cw, fr->Width(), sheet->Width() - ox});
    int h = std::min({ch, fr->Height(), sheet->Height() - oy});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sheet->WritePixel(ox + x, oy + y, fr->ReadPixel(x, y));
  }
  return sheet;
}

// ---- inverted strings ----------------------------------------------------------------------

int32_t writeinvertedstring(Stream& s, const String& text) {
  for (char16_t c : text) s.WriteByte(~int32_t(c) & 255);
  s.WriteByte(0);
  return 0;
}

String readinvertedstring(Stream& s) {
  String out;
  for (int32_t b = s.ReadByte(); b != 0; b = s.ReadByte()) out.push_back(char16_t(255 - b));
  return out;
}

// ---- PNG datastreams and integer tables ----------------------------------------------------

int32_t writepngstream(Stream& s, const Ref<Pixmap>& pixmap, int level) {
  if (!pixmap) return 0;
  return WritePngStream(s, *pixmap, level) ? 1 : 0;
}

Ref<Pixmap> readpngstream(Stream& s) { return ReadPngStream(s); }

int32_t writeinttable(Stream& s, const std::vector<int32_t>& table) {
  std::optional<Vector> wh = TableShape(table.size());
  if (!wh) return -1;
  Ref<Pixmap> p = CreatePixmap(wh->x, wh->y, PixelFormat::RGBA8888, 4);
  for (std::size_t i = 0; i < table.size(); ++i)
    p->WritePixel(int(i % std::size_t(wh->x)), int(i / std::size_t(wh->x)), ~uint32_t(table[i]));
  return WriteTablePng(s, *p) ? 0 : -1;
}

std::optional<std::vector<int32_t>> readinttable(Stream& s) {
  Ref<Pixmap> p = readpngstream(s);
  if (!p) return std::nullopt;
  int w = p->Width(), h = p->Height();
  std::vector<int32_t> table(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      table[std::size_t(x) + std::size_t(y) * std::size_t(w)] = int32_t(~p->ReadPixel(x, y));
  return table;
}

// Divisors from the prime factors found by trial division: O(sqrt |n|) steps at worst (|n| prime),
// far fewer for numbers with small factors. |n| is formed unsigned, so INT64_MIN is 2^63.
// The pairs land in Vector's 32-bit fields, so halves above 2^31 - 1 wrap.
std::vector<Vector> factorpairs(int64_t n) {
  uint64_t m = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
  std::vector<Vector> out;
  if (m == 0) return out;
  std::vector<uint64_t> divisors{1};
  uint64_t rest = m;
  auto take = [&](uint64_t p) {
    std::size_t base = divisors.size();
    uint64_t power = 1;
    while (rest % p == 0) {
      rest /= p;
      power *= p;
      for (std::size_t i = 0; i < base; ++i) divisors.push_back(divisors[i] * power);
    }
  };
  take(2);
  for (uint64_t p = 3; p <= rest / p; p += 2)
    if (rest % p == 0) take(p);
  if (rest > 1) take(rest);
  std::sort(divisors.begin(), divisors.end());
  out.reserve(divisors.size());
  for (uint64_t d : divisors) out.push_back(Vector::Create(int32_t(d), int32_t(m / d), 0));
  return out;
}

}  // namespace orbivane
