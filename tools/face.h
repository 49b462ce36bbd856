// face: turns a font file that FreeType reads (TrueType, OpenType, PCF, gzip-compressed PCF, BDF,
// and the rest of FreeType's formats) into a Font: 16 x 16 cells on one glyph sheet, each glyph
// white with its coverage as alpha, on one baseline common to every cell.
//
//   FaceOptions o;  o.size = 16;
//   Ref<Font> f = FontFromFace(ReadWholeFile("DejaVuSans.ttf"), o);
//   f->Write(*out);
//
// Scalable faces are rasterised at `size` pixels (hinted, anti-aliased unless `mono`); bitmap faces
// use their own strike. Codes 0-255 are looked up as Unicode (Latin-1), or in the face's own
// character map when it has no Unicode one. Control codes (0-31, 127-159) and codes the face has
// no glyph for are blank and advance like the space (0 in a face without a space).
//
// The cell is big enough for every glyph: from the highest glyph top (or the ascender, if higher)
// to the lowest glyph bottom (or the descender), and as wide as the widest advance or ink. A glyph
// that reaches left of its origin (a negative left bearing, like the tail of a 'j') moves every
// glyph right by that much in its cell, so no ink is lost. Defaults: base = the baseline's row,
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

struct FaceOptions {
  std::optional<int> size;          // pixels: required for scalable faces; for bitmap faces a strike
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
