// face: turns a font file that FreeType reads (TrueType, OpenType, PCF, gzip-compressed PCF, BDF,
// and the rest of FreeType's formats) into a Font: 16 x 16 cells on each glyph sheet, each glyph
// white with its coverage as alpha, on one baseline common to every cell of every page.
//
//   FaceOptions o;  o.size = 16;  o.ranges = *ParseRanges("latin-ext,cyrillic,U+20AC");
//   Ref<Font> f = FontFromFace(ReadWholeFile("DejaVuSans.ttf"), o);
//   f->Write(*out);
//
// Scalable faces are rasterised at `size` pixels (hinted, anti-aliased unless `mono`); bitmap faces
// use their own strike. Codes 0-255 are looked up as Unicode (Latin-1), or in the face's own
// character map when it has no Unicode one. Control codes (0-31, 127-159) and codes the face has
// no glyph for are blank and advance like the space (0 in a face without a space).
// Beyond 255 the font is a set (font.h): a page for each block of 256 code points of `ranges` the
// face has a glyph for, holding just those; the kerning pairs of the face's kern table among the
// code points taken, as FreeType applies them (FT_Get_Kerning, grid-fitted); and, from a face
// with outlines, its .notdef glyph as the replacement for a missing code point.
//
// The cell is big enough for every glyph: from the highest glyph top (or the ascender, if higher)
// to the lowest glyph bottom (or the descender), and as wide as the widest advance or ink. A glyph
// that reaches left of its origin (a negative left bearing, like the tail of a 'j') moves every
// glyph right by that much in its cell, so no ink is lost (but for marks, such as combining accents,
// whose ink lies left of their origin by their advance or more: that ink is clipped). Defaults: base = the baseline's row,
// top = the ascender's row, vspacing = the face's line height less the cell height, name = family
// and style (but "Regular") and pixel size, author = the designer, else the foundry, else the
// copyright string. Characters a font file cannot store (above U+00FE) become '?'.
//
// Limits: `size` 1 to kMaxFaceSize pixels; cells up to kMaxCell pixels on either side (a sheet of
// up to 256 MiB), or `maxcell` where that is lower; a glyph larger than that is refused unrendered.
// Error convention: a file FreeType cannot read, or whose glyphs it cannot load, or that gives no
// usable glyph, throws FaceError with a message that reads after the file's name ("is not a font
// file", "has no glyph for codes 0 to 255", ...). A size that does not fit the face (none for a
// scalable face, or one that is not among a bitmap face's strikes) throws FaceSizeError.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "font/font.h"

namespace orbivane {

inline constexpr int kMaxFaceSize = 256;
inline constexpr int kMaxCell = 512;

class FaceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FaceSizeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Code points first to last, both included.
struct CodeRange {
  int32_t first = 0, last = 0;
  bool operator==(const CodeRange&) const = default;
};

// What a set holds beyond codes 0 to 255 when no ranges are given: what the face has of Latin
// Extended-A, General Punctuation and the euro sign.
std::vector<CodeRange> DefaultRanges();
// A comma-separated list of named blocks (latin, latin-ext, greek, cyrillic, punctuation, currency,
// euro, arrows, box, kana, cjk, hangul) and ranges U+XXXX-YYYY or single code points U+XXXX (hex,
// up to U+10FFFF). latin is codes 0 to 255, always in the font. nullopt for a list with anything
// else in it, and sets *bad (when given) to the item.
std::optional<std::vector<CodeRange>> ParseRanges(std::string_view list, std::string* bad = nullptr);

struct FaceOptions {
  std::optional<int> size;          // pixels: required for scalable faces; for bitmap faces a strike
  std::optional<std::vector<CodeRange>> ranges;  // beyond 255; default DefaultRanges()
  bool kerning = true;              // take the face's kerning pairs
  bool mono = false;                // 1-bit glyphs (opaque or clear) instead of coverage as alpha
  int cellw = 0, cellh = 0;         // 0: big enough for every glyph (see above)
  int maxcell = kMaxCell;           // the largest cell side accepted (kMaxCell at most)
  int hspacing = 0;                 // charw = the glyph's advance less hspacing
  std::optional<int> vspacing;      // default: the face's line height less the cell height
  std::optional<int> base, top;     // stored only; defaults: the baseline's and ascender's rows
  std::optional<String> name;       // default: family, style and size
  std::optional<String> author;     // default: designer, foundry or copyright
};

// Builds the font from the whole content of a font file.
Ref<Font> FontFromFace(const std::string& file, const FaceOptions& options);

}  // namespace orbivane
