// bdf: turns a BDF bitmap font (the text format of X11 fonts) into a Font: 16 x 16 cells on one
// glyph sheet, white where a bit is set and transparent elsewhere, every glyph placed on the
// font's own baseline.
//
//   BdfOptions o;  o.cellw = 12;  o.hspacing = 1;  o.vspacing = -1;
//   Ref<Font> f = FontFromBdf(ReadTextFile("9x18.bdf"), o);
//   f->Write(*out);
//
// Codes 0-31 and 127-159 (control codes) and codes the BDF lacks are blank and advance like the
// space. Encodings outside 0..255 are ignored. Error convention: text that is not a usable BDF
// throws BdfError with a message naming the line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "font/font.h"

namespace orbivane {

class BdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BdfOptions {
  int cellw = 0, cellh = 0;         // 0: the font's bounding box
  int hspacing = 0, vspacing = 0;   // charw = the glyph's advance less hspacing
  std::optional<int> base, top;     // stored only; defaults: the font's ascent and 0
  std::optional<String> name;       // default: FAMILY_NAME and PIXEL_SIZE
  std::optional<String> author;     // default: FOUNDRY
};

// Builds the font from the whole text of a BDF file.
Ref<Font> FontFromBdf(const std::string& bdf, const BdfOptions& options);

}  // namespace orbivane
