// FontFromFace: FreeType opens the face and renders the glyphs of codes 0-255 and of the ranges
// beyond; here they are measured, given one cell size and baseline, and painted into the glyph
// sheets of the font's pages; the face's kern table gives the kerning pairs.
#include "tools/face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace orbivane {
namespace {

// ---- FreeType's objects and errors -------------------------------------------------------------

struct LibraryCloser {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceCloser {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using Face = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// FreeType's own texts for its error codes, listed the way fterrors.h offers them.
struct ErrorText {
  int code;
  const char* text;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const ErrorText kErrorTexts[] =
#include FT_ERRORS_H

std::string Why(FT_Error e) {
  for (const ErrorText& t : kErrorTexts)
    if (t.text && t.code == FT_ERROR_BASE(e)) return t.text;
  return "FreeType error " + std::to_string(e);
}

Library OpenLibrary() {
  FT_Library l = nullptr;
  if (FT_Error e = FT_Init_FreeType(&l)) throw FaceError("cannot be read: FreeType does not start (" + Why(e) + ")");
  return Library(l);
}

// NOTE: FreeType reads from `file` for as long as the face lives; the caller keeps it.
Face OpenFace(FT_Library library, const std::string& file) {
  FT_Face f = nullptr;
  FT_Error e = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(file.data()), FT_Long(file.size()), 0, &f);
  if (FT_ERROR_BASE(e) == FT_Err_Unknown_File_Format) throw FaceError("is not a font file");
  if (e) throw FaceError("is not a font file FreeType can read (" + Why(e) + ")");
  return Face(f);
}

// ---- the size ----------------------------------------------------------------------------------

// What the face gives at the chosen size, in whole pixels (descender counted downwards).
struct Strike {
  int64_t ascender = 0, descender = 0, height = 0;
  int pixels = 0;
};

int StrikePixels(const FT_Bitmap_Size& s) { return s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : s.height; }

void ChooseStrike(FT_Face face, const std::optional<int>& size) {
  if (face->num_fixed_sizes <= 0) throw FaceError("has neither outlines nor bitmaps");
  std::string sizes;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    int px = StrikePixels(face->available_sizes[i]);
    if (!size || px == *size) {
      if (FT_Error e = FT_Select_Size(face, i)) throw FaceError("has a bitmap size FreeType cannot use (" + Why(e) + ")");
      return;
    }
    sizes += (i ? ", " : "") + std::to_string(px);
  }
  throw FaceSizeError("is a bitmap font of " + sizes + " pixels, not " + std::to_string(*size));
}

Strike ChooseSize(FT_Face face, const std::optional<int>& size) {
  if (FT_IS_SCALABLE(face)) {
    if (!size) throw FaceSizeError("is a scalable font: give the size in pixels with --size");
    if (*size < 1 || *size > kMaxFaceSize)
      throw FaceSizeError("cannot be drawn at " + std::to_string(*size) + " pixels (1 to " +
                          std::to_string(kMaxFaceSize) + ")");
    if (FT_Error e = FT_Set_Pixel_Sizes(face, 0, FT_UInt(*size)))
      throw FaceError("cannot be scaled to " + std::to_string(*size) + " pixels (" + Why(e) + ")");
  } else {
    ChooseStrike(face, size);
  }
  const FT_Size_Metrics& m = face->size->metrics;
  Strike s;
  s.ascender = (int64_t(m.ascender) + 63) >> 6;
  s.descender = (63 - int64_t(m.descender)) >> 6;
  s.height = (int64_t(m.height) + 32) >> 6;
  s.pixels = FT_IS_SCALABLE(face) ? *size : int(m.y_ppem);
  return s;
}

// ---- glyphs ------------------------------------------------------------------------------------

// One rendered glyph: its advance, and its ink as coverage 0..255 in a box whose top-left is
// `left` pixels right of the origin and `top` pixels above the baseline.
struct Glyph {
  bool present = false;
  int64_t advance = 0;
  int64_t left = 0, top = 0;
  int width = 0, rows = 0;
  std::vector<uint8_t> alpha;
};

// The largest cell side; a glyph larger than that fits in no cell, and is refused before FreeType
// renders it, so that a face cannot make it fill gigabytes.
int MaxSide(const FaceOptions& o) { return std::clamp(o.maxcell, 1, kMaxCell); }

bool IsControl(int c) { return c < 32 || (c >= 127 && c < 160); }

// Makes the face answer codes 0-255: Unicode where it can (Latin-1 is its first 256 codes), else
// a symbol map (codes at U+F000 up), else its first map as it is. Returns what to add to a code.
FT_ULong SelectCharmap(FT_Face face) {
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return 0;
  if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) return 0xF000;
  if (face->num_charmaps > 0 && FT_Set_Charmap(face, face->charmaps[0]) == 0) return 0;
  throw FaceError("has no character map");
}

// The rendered bitmap as coverage 0..255, whatever its depth (1, 2, 4 or 8 bits).
void TakeCoverage(FT_Library library, const FT_Bitmap& bitmap, bool mono, int maxside, Glyph& g) {
  if (bitmap.width == 0 || bitmap.rows == 0) return;
  if (bitmap.width > unsigned(maxside) || bitmap.rows > unsigned(maxside))
    throw FaceError("has a glyph larger than " + std::to_string(maxside) + " pixels");
  // NOTE: a broken bitmap strike can give a glyph a size and no pixels; FreeType's conversion
  // reads through the missing buffer.
  if (!bitmap.buffer) throw FaceError("has a glyph bitmap without its pixels");
  FT_Bitmap grey;
  FT_Bitmap_Init(&grey);
  FT_Error e = FT_Bitmap_Convert(library, &bitmap, &grey, 1);
  if (e) {
    FT_Bitmap_Done(library, &grey);
    throw FaceError("has a glyph bitmap FreeType cannot convert (" + Why(e) + ")");
  }
  g.width = int(grey.width), g.rows = int(grey.rows);
  g.alpha.resize(std::size_t(g.width) * std::size_t(g.rows));
  const int full = std::max(1, int(grey.num_grays) - 1);
  const int64_t pitch = grey.pitch;
  const uint8_t* top = grey.buffer + (pitch < 0 ? -pitch * (g.rows - 1) : 0);
  for (int r = 0; r < g.rows; ++r) {
    const uint8_t* row = top + pitch * r;
    for (int c = 0; c < g.width; ++c) {
      int a = std::min(255, row[c] * 255 / full);
      g.alpha[std::size_t(r) * std::size_t(g.width) + std::size_t(c)] = uint8_t(mono ? (a >= 128 ? 255 : 0) : a);
    }
  }
  FT_Bitmap_Done(library, &grey);
}

[[noreturn]] void GlyphFails(int code, const std::string& why) {
  throw FaceError("has a glyph FreeType cannot load (code " + std::to_string(code) + ": " + why + ")");
}

// Renders an outline into slot->bitmap, once its size is known to be within the limit.
void Render(FT_GlyphSlot slot, int code, bool mono, int maxside) {
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  // The bitmap covers the box rounded out to whole pixels (26.6 fixed point).
  auto pixels = [](int64_t lo, int64_t hi) { return (((hi + 63) & ~int64_t(63)) - (lo & ~int64_t(63))) >> 6; };
  if (pixels(box.xMin, box.xMax) > maxside || pixels(box.yMin, box.yMax) > maxside)
    throw FaceError("has a glyph larger than " + std::to_string(maxside) + " pixels (code " +
                    std::to_string(code) + ")");
  if (FT_Error e = FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL)) GlyphFails(code, Why(e));
}

Glyph LoadGlyph(FT_Library library, FT_Face face, FT_UInt index, int code, bool mono, int maxside) {
  if (FT_Error e = FT_Load_Glyph(face, index, mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL)) GlyphFails(code, Why(e));
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) Render(slot, code, mono, maxside);
  else if (slot->format != FT_GLYPH_FORMAT_BITMAP) GlyphFails(code, "neither an outline nor a bitmap");
  Glyph g;
  g.present = true;
  g.advance = std::clamp<int64_t>((int64_t(slot->advance.x) + 32) >> 6, -kMaxCell, kMaxCell);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  TakeCoverage(library, slot->bitmap, mono, maxside, g);
  return g;
}

std::array<Glyph, 256> LoadGlyphs(FT_Library library, FT_Face face, const FaceOptions& o) {
  const FT_ULong offset = SelectCharmap(face);
  std::array<Glyph, 256> glyphs;
  bool any = false;
  for (int c = 0; c < 256; ++c) {
    if (IsControl(c)) continue;
    FT_UInt index = FT_Get_Char_Index(face, offset + FT_ULong(c));
    if (index == 0) continue;
    glyphs[std::size_t(c)] = LoadGlyph(library, face, index, c, o.mono, MaxSide(o));
    any = true;
  }
  if (!any) throw FaceError("has no glyph for codes 0 to 255");
  return glyphs;
}

// ---- cells and the sheet -----------------------------------------------------------------------

// Where glyphs go in their cells: the baseline's row, and how far right every glyph moves.
struct Cells {
  int width = 0, height = 0;
  int64_t baseline = 0, shift = 0;
};

// NOTE: a mark (a combining or enclosing accent) draws its ink left of its origin, at least as far
// back as its own advance, onto the character before it, which no cell can show: its ink is
// clipped rather than moving every glyph of the font right.
bool Spacing(const Glyph& g) { return g.advance > 0 && g.left > -g.advance; }

Cells Fit(const std::vector<const Glyph*>& glyphs, const Strike& s, const FaceOptions& o) {
  int64_t up = std::max<int64_t>(0, s.ascender), down = std::max<int64_t>(0, s.descender);
  int64_t leftmost = 0, widest = 0;
  for (const Glyph* g : glyphs) {
    if (!g->present) continue;
    widest = std::max(widest, g->advance);
    if (g->alpha.empty()) continue;
    up = std::max(up, g->top), down = std::max(down, g->rows - g->top);
    if (Spacing(*g)) leftmost = std::min(leftmost, g->left);
  }
  int64_t right = widest;
  for (const Glyph* g : glyphs)
    if (!g->alpha.empty() && Spacing(*g)) right = std::max(right, g->left - leftmost + g->width);
  const int64_t w = o.cellw > 0 ? o.cellw : right, h = o.cellh > 0 ? o.cellh : up + down;
  if (w < 1 || h < 1 || w > MaxSide(o) || h > MaxSide(o))
    throw FaceError("would need cells of " + std::to_string(w) + " x " + std::to_string(h) + " pixels (1 to " +
                    std::to_string(MaxSide(o)) + " on each side)");
  return Cells{int(w), int(h), up, -leftmost};
}

// The glyphs painted into cells, `columns` to a row (a page: 16 x 16; the replacement: 1 x 1).
using Slots = std::vector<const Glyph*>;

Ref<Pixmap> Paint(const Slots& glyphs, const Cells& cells, int columns) {
  const int rows = int((glyphs.size() + std::size_t(columns) - 1) / std::size_t(columns));
  Ref<Pixmap> sheet = CreatePixmap(cells.width * columns, cells.height * rows, PixelFormat::RGBA8888, 4);
  for (int code = 0; code < int(glyphs.size()); ++code) {
    if (!glyphs[std::size_t(code)]) continue;
    const Glyph& g = *glyphs[std::size_t(code)];
    const int ox = (code % columns) * cells.width, oy = (code / columns) * cells.height;
    for (int r = 0; r < g.rows; ++r) {
      const int64_t y = cells.baseline - g.top + r;
      if (y < 0 || y >= cells.height) continue;
      for (int c = 0; c < g.width; ++c) {
        const int64_t x = cells.shift + g.left + c;
        const uint32_t a = g.alpha[std::size_t(r) * std::size_t(g.width) + std::size_t(c)];
        if (x >= 0 && x < cells.width && a) sheet->WritePixel(ox + int(x), oy + int(y), a << 24 | 0xFFFFFFu);
      }
    }
  }
  return sheet;
}

// ---- names -------------------------------------------------------------------------------------

// What a font file can hold of a text: codes above 254 become '?', control codes spaces.
String Storable(const String& text) {
  String s;
  for (char16_t c : text) s.push_back(c > 254 ? u'?' : IsControl(c) ? u' ' : c);
  std::size_t a = s.find_first_not_of(u' '), b = s.find_last_not_of(u' ');
  return a == String::npos ? String() : s.substr(a, b - a + 1);
}

String Latin1(const char* text) {
  String s;
  for (const char* p = text ? text : ""; *p; ++p) s.push_back(char16_t(uint8_t(*p)));
  return s;
}

// Text of an sfnt name: Windows or Unicode entries are UTF-16 (US English preferred); old Mac
// entries are 8-bit, of which ASCII is kept.
String Decode(const FT_SfntName& n) {
  String s;
  if (n.platform_id == TT_PLATFORM_MACINTOSH) {
    for (FT_UInt i = 0; i < n.string_len; ++i) s.push_back(n.string[i] < 128 ? char16_t(n.string[i]) : u'?');
    return s;
  }
  for (FT_UInt i = 0; i + 1 < n.string_len; i += 2) {
    char16_t c = char16_t(n.string[i] << 8 | n.string[i + 1]);
    s.push_back(c >= 0xD800 && c < 0xE000 ? u'?' : c);
  }
  return s;
}

int NamePreference(const FT_SfntName& n) {
  if (n.platform_id == TT_PLATFORM_MICROSOFT && (n.encoding_id == TT_MS_ID_UNICODE_CS || n.encoding_id == TT_MS_ID_UCS_4))
    return n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 4 : 3;
  if (n.platform_id == TT_PLATFORM_APPLE_UNICODE) return 2;
  if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN) return 1;
  return 0;
}

String SfntName(FT_Face face, FT_UShort id) {
  if (!FT_IS_SFNT(face)) return String();
  String best;
  int preference = 0;
  for (FT_UInt i = 0, n = FT_Get_Sfnt_Name_Count(face); i < n; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) || name.name_id != id || NamePreference(name) <= preference) continue;
    preference = NamePreference(name);
    best = Decode(name);
  }
  return Storable(best);
}

String BdfText(FT_Face face, const char* property) {
  BDF_PropertyRec p;
  if (FT_Get_BDF_Property(face, property, &p) || p.type != BDF_PROPERTY_TYPE_ATOM) return String();
  return Storable(Latin1(p.u.atom));
}

String DefaultName(FT_Face face, const Strike& s) {
  String family = Storable(Latin1(face->family_name)), style = Storable(Latin1(face->style_name));
  if (family.empty()) return u"unnamed";
  if (!style.empty() && style != u"Regular") family += u" " + style;
  return family + u" " + IntToString(s.pixels);
}

String DefaultAuthor(FT_Face face) {
  for (String s : {SfntName(face, TT_NAME_ID_DESIGNER), BdfText(face, "FOUNDRY"),
                   SfntName(face, TT_NAME_ID_COPYRIGHT), BdfText(face, "COPYRIGHT")})
    if (!s.empty()) return s;
  return u"unknown";
}

int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

namespace {

// ---- beyond codes 0-255 ------------------------------------------------------------------------

// The glyphs of the ranges beyond 255 that the face has, by code point. Only through a Unicode
// character map; the pixels rendered are budgeted, so that a huge face at a large size is refused
// rather than filling the memory.
constexpr std::size_t kMaxGlyphBytes = std::size_t(1) << 30;

std::map<int32_t, Glyph> LoadExtras(FT_Library library, FT_Face face, const FaceOptions& o) {
  std::map<int32_t, Glyph> out;
  if (!face->charmap || face->charmap->encoding != FT_ENCODING_UNICODE) return out;
  std::size_t bytes = 0;
  for (const CodeRange& r : o.ranges ? *o.ranges : DefaultRanges()) {
    for (int32_t cp = std::max(r.first, 256); cp <= std::min(r.last, 0x10FFFF); ++cp) {
      if ((cp >= 0xD800 && cp < 0xE000) || out.count(cp)) continue;
      const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
      if (index == 0) continue;
      Glyph g = LoadGlyph(library, face, index, cp, o.mono, MaxSide(o));
      bytes += g.alpha.size();
      if (bytes > kMaxGlyphBytes)
        throw FaceError("would need more than 1 GiB of glyphs at this size; give fewer ranges");
      out.emplace(cp, std::move(g));
    }
  }
  return out;
}

// The .notdef glyph of a face with outlines (index 0), which a set draws for a code point it
// lacks; absent for bitmap faces, whose glyph 0 is an ordinary character.
std::optional<Glyph> LoadNotdef(FT_Library library, FT_Face face, const FaceOptions& o) {
  if (!FT_IS_SCALABLE(face)) return std::nullopt;
  Glyph g = LoadGlyph(library, face, 0, -1, o.mono, MaxSide(o));
  if (g.advance <= 0 && g.alpha.empty()) return std::nullopt;
  return g;
}

// The glyph index of each code point taken (0-255 and beyond), for the kerning pairs.
using GlyphCodes = std::map<FT_UInt, std::vector<int32_t>>;

uint32_t Big16(const std::vector<FT_Byte>& b, std::size_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; }

// The glyph pairs of the face's kern table (version 0, horizontal format-0 subtables), every
// offset checked against the table's length.
std::vector<std::pair<FT_UInt, FT_UInt>> KernTablePairs(FT_Face face) {
  std::vector<std::pair<FT_UInt, FT_UInt>> out;
  FT_ULong length = 0;
  if (!FT_IS_SFNT(face) || FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) || length < 4) return out;
  std::vector<FT_Byte> t(length);
  if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, t.data(), &length)) return out;
  if (Big16(t, 0) != 0) return out;
  const uint32_t tables = Big16(t, 2);
  std::size_t at = 4;
  for (uint32_t k = 0; k < tables && at + 6 <= t.size(); ++k) {
    const std::size_t len = Big16(t, at + 2), coverage = Big16(t, at + 4);
    const bool usable = (coverage >> 8) == 0 && (coverage & 1) && !(coverage & 4) && at + 14 <= t.size();
    if (usable) {
      const std::size_t pairs = Big16(t, at + 6);
      for (std::size_t p = 0; p < pairs && at + 14 + 6 * p + 6 <= t.size(); ++p)
        out.emplace_back(Big16(t, at + 14 + 6 * p), Big16(t, at + 16 + 6 * p));
    }
    if (len < 6) break;
    at += len;
  }
  return out;
}

// The kerning pairs among the code points taken, in whole pixels as FreeType gives them.
std::vector<KernPair> LoadKerning(FT_Face face, const GlyphCodes& codes) {
  std::vector<KernPair> out;
  if (!FT_HAS_KERNING(face)) return out;
  for (const auto& [left, right] : KernTablePairs(face)) {
    auto a = codes.find(left), b = codes.find(right);
    if (a == codes.end() || b == codes.end()) continue;
    FT_Vector v;
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &v)) continue;
    const int32_t px = int32_t(std::clamp<int64_t>((int64_t(v.x) + 32) >> 6, INT16_MIN, INT16_MAX));
    if (px == 0) continue;
    for (int32_t first : a->second)
      for (int32_t second : b->second)
        if (out.size() < std::size_t(kMaxKernPairs)) out.push_back(KernPair{first, second, px});
  }
  return out;
}

// ---- named blocks --------------------------------------------------------------------------------

struct NamedBlock {
  const char* name;
  std::vector<CodeRange> ranges;
};

const std::vector<NamedBlock>& NamedBlocks() {
  static const std::vector<NamedBlock> blocks = {
      {"latin", {{0x0000, 0x00FF}}},
      {"latin-ext", {{0x0100, 0x024F}}},
      {"greek", {{0x0370, 0x03FF}}},
      {"cyrillic", {{0x0400, 0x04FF}}},
      {"punctuation", {{0x2000, 0x206F}}},
      {"currency", {{0x20A0, 0x20CF}}},
      {"euro", {{0x20AC, 0x20AC}}},
      {"arrows", {{0x2190, 0x21FF}}},
      {"box", {{0x2500, 0x257F}}},
      {"kana", {{0x3040, 0x30FF}}},
      {"cjk", {{0x4E00, 0x9FFF}}},
      {"hangul", {{0xAC00, 0xD7A3}}},
  };
  return blocks;
}

// "U+XXXX" in hex, up to U+10FFFF.
std::optional<int32_t> ParseCodePoint(std::string_view t) {
  if (t.size() < 3 || t.size() > 8 || (t[0] != 'U' && t[0] != 'u') || t[1] != '+') return std::nullopt;
  int32_t v = 0;
  for (char c : t.substr(2)) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + d;
  }
  if (v > 0x10FFFF) return std::nullopt;
  return v;
}

}  // namespace

std::vector<CodeRange> DefaultRanges() { return {{0x0100, 0x017F}, {0x2000, 0x206F}, {0x20AC, 0x20AC}}; }

std::optional<std::vector<CodeRange>> ParseRanges(std::string_view list, std::string* bad) {
  std::vector<CodeRange> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = list.find(',', from);
    const std::string_view item = list.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    bool ok = false;
    for (const NamedBlock& b : NamedBlocks())
      if (item == b.name) out.insert(out.end(), b.ranges.begin(), b.ranges.end()), ok = true;
    if (!ok) {
      const std::size_t dash = item.find('-');
      std::optional<int32_t> first = ParseCodePoint(item.substr(0, dash));
      std::optional<int32_t> last = first;
      if (dash != std::string_view::npos) {
        std::string_view tail = item.substr(dash + 1);
        last = tail.rfind("U+", 0) == 0 || tail.rfind("u+", 0) == 0 ? ParseCodePoint(tail) : ParseCodePoint("U+" + std::string(tail));
      }
      ok = first && last && *first <= *last;
      if (ok) out.push_back({*first, *last});
    }
    if (!ok) {
      if (bad) *bad = std::string(item);
      return std::nullopt;
    }
    if (comma == std::string_view::npos) return out;
    from = comma + 1;
  }
}

namespace {

// A page's glyphs painted into its record: the cells, widths and metrics of page 0.
Ref<Font> PageRecord(const Slots& slots, const Cells& cells, const FaceOptions& o) {
  auto page = std::make_shared<Font>();
  page->image = LoadAnimImage(Paint(slots, cells, 16), cells.width, cells.height, 0, 256, 0);
  for (int c = 0; c < 256; ++c)
    if (slots[std::size_t(c)]) page->charw[std::size_t(c)] = Saturate(std::max<int64_t>(0, slots[std::size_t(c)]->advance - o.hspacing));
  page->charh = cells.height;
  page->maxw = cells.width;
  page->hspacing = o.hspacing;
  return page;
}

// The set beyond page 0: the pages of the extra glyphs, the replacement and the kerning pairs.
Ref<FontSet> MakeSet(FT_Face face, const std::array<Glyph, 256>& latin, const std::map<int32_t, Glyph>& extras,
                     const std::optional<Glyph>& notdef, const Cells& cells, const FaceOptions& o) {
  auto set = std::make_shared<FontSet>();
  std::map<int32_t, Slots> blocks;
  for (const auto& [cp, g] : extras) {
    Slots& slots = blocks[cp >> 8];
    if (slots.empty()) slots.assign(256, nullptr);
    slots[std::size_t(cp & 255)] = &g;
  }
  for (const auto& [block, slots] : blocks) {
    FontPage page;
    page.block = block;
    page.glyphs = PageRecord(slots, cells, o);
    for (int c = 0; c < 256; ++c)
      if (slots[std::size_t(c)]) page.Cover(c);
    set->AddPage(page);
  }
  if (notdef) {
    set->replacement = LoadAnimImage(Paint(Slots{&*notdef}, cells, 1), cells.width, cells.height, 0, 1, 0);
    set->replacementw = Saturate(std::max<int64_t>(0, notdef->advance - o.hspacing));
  }
  if (o.kerning) {
    GlyphCodes codes;
    const FT_ULong offset = face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL ? 0xF000 : 0;
    for (int c = 0; c < 256; ++c)
      if (latin[std::size_t(c)].present) codes[FT_Get_Char_Index(face, offset + FT_ULong(c))].push_back(c);
    for (const auto& [cp, g] : extras) codes[FT_Get_Char_Index(face, FT_ULong(cp))].push_back(cp);
    set->SetKerning(LoadKerning(face, codes));
  }
  return set;
}

}  // namespace

Ref<Font> FontFromFace(const std::string& file, const FaceOptions& o) {
  Library library = OpenLibrary();
  Face face = OpenFace(library.get(), file);
  const Strike strike = ChooseSize(face.get(), o.size);
  const std::array<Glyph, 256> glyphs = LoadGlyphs(library.get(), face.get(), o);
  const std::map<int32_t, Glyph> extras = LoadExtras(library.get(), face.get(), o);
  const std::optional<Glyph> notdef = LoadNotdef(library.get(), face.get(), o);
  std::vector<const Glyph*> all;
  for (const Glyph& g : glyphs) all.push_back(&g);
  for (const auto& entry : extras) all.push_back(&entry.second);
  if (notdef) all.push_back(&*notdef);
  const Cells cells = Fit(all, strike, o);

  // A code the face lacks (every control code among them) is a blank cell that advances like the
  // space: the space's width, never its ink, which some bitmap faces give it.
  Slots latin(256);
  for (int c = 0; c < 256; ++c) latin[std::size_t(c)] = glyphs[std::size_t(c)].present ? &glyphs[std::size_t(c)] : nullptr;
  Ref<Font> font = PageRecord(latin, cells, o);
  const int32_t spacew = Saturate(std::max<int64_t>(0, glyphs[' '].advance - o.hspacing));
  for (int c = 0; c < 256; ++c)
    if (!latin[std::size_t(c)]) font->charw[std::size_t(c)] = spacew;
  font->vspacing = o.vspacing.value_or(Saturate(strike.height - cells.height));
  font->base = o.base.value_or(Saturate(cells.baseline));
  font->top = o.top.value_or(Saturate(cells.baseline - strike.ascender));
  font->name = o.name.value_or(DefaultName(face.get(), strike));
  font->author = o.author.value_or(DefaultAuthor(face.get()));
  Ref<FontSet> set = MakeSet(face.get(), glyphs, extras, notdef, cells, o);
  if (!set->Pages().empty() || set->replacement || !set->KerningPairs().empty()) font->set = set;
  return font;
}

}  // namespace orbivane
