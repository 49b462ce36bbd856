// A small BDF reader: the global ascent, descent and bounding box, a few names, and for every
// glyph its encoding, advance, bounding box and hex bitmap rows.
#include "tools/bdf.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace orbivane {
namespace {

// A glyph as read, before any check against its box. The code stays -1 when the BDF gives no
// ENCODING, and FontFromBdf then skips it. The count and length of rows need not match h and w;
// Paint stops at whichever ends first.
struct Glyph {
  int code = -1;
  int advance = 0;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  std::vector<std::string> rows;  // hex, most significant bit = leftmost pixel
};

struct BdfFont {
  int ascent = 0, descent = 0;
  int bbw = 0, bbh = 0;
  std::string family, foundry;
  int pixelsize = 0;
  std::vector<Glyph> glyphs;
};

[[noreturn]] void Fail(int line, const std::string& what) {
  throw BdfError("BDF line " + std::to_string(line) + ": " + what);
}

std::string Unquote(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// Reads the integers after the keyword; fails unless there are at least n.
std::vector<int> Ints(std::istringstream& in, std::size_t n, int line) {
  // Stops at the first token that is not a number; extra numbers are kept. Values are clamped to
  // +-100000 so that later sums, such as ascent plus descent, stay within int.
  std::vector<int> v;
  long long x;
  while (in >> x) v.push_back(int(std::clamp(x, -100000LL, 100000LL)));
  if (v.size() < n) Fail(line, "expected " + std::to_string(n) + " numbers");
  return v;
}

// Goes line by line with two states: inside a bitmap every line is a hex row until ENDCHAR,
// elsewhere the first word selects the field. Unknown keywords are ignored, and glyph keywords
// count only between STARTCHAR and ENDCHAR.
BdfFont Parse(const std::string& text) {
  BdfFont f;
  std::istringstream lines(text);
  std::string line;
  int no = 0;
  bool started = false;
  // Points into f.glyphs, which may reallocate as it grows, so STARTCHAR sets it again right after
  // each emplace_back.
  Glyph* g = nullptr;
  bool inbitmap = false;
  while (std::getline(lines, line)) {
    ++no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key.empty()) continue;
    if (!started) {
      if (key != "STARTFONT") Fail(no, "not a BDF font (no STARTFONT)");
      started = true;
      continue;
    }
    if (inbitmap) {
      if (key == "ENDCHAR") {
        inbitmap = false;
        g = nullptr;
      } else {
        // Paint relies on this check: its std::stoi would throw on a digit that is not hex.
        if (key.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
          Fail(no, "bad bitmap row");
        g->rows.push_back(key);
      }
      continue;
    }
    std::string rest;
    std::getline(in >> std::ws, rest);
    std::istringstream args(rest);
    if (key == "FONTBOUNDINGBOX") {
      auto v = Ints(args, 4, no);
      f.bbw = v[0], f.bbh = v[1];
    } else if (key == "FONT_ASCENT") {
      f.ascent = Ints(args, 1, no)[0];
    } else if (key == "FONT_DESCENT") {
      f.descent = Ints(args, 1, no)[0];
    } else if (key == "FAMILY_NAME") {
      f.family = Unquote(rest);
    } else if (key == "FOUNDRY") {
      f.foundry = Unquote(rest);
    } else if (key == "PIXEL_SIZE") {
      f.pixelsize = Ints(args, 1, no)[0];
    } else if (key == "STARTCHAR") {
      f.glyphs.emplace_back();
      g = &f.glyphs.back();
    } else if (g && key == "ENCODING") {
      g->code = Ints(args, 1, no)[0];
    } else if (g && key == "DWIDTH") {
      g->advance = Ints(args, 1, no)[0];
    } else if (g && key == "BBX") {
      auto v = Ints(args, 4, no);
      g->w = v[0], g->h = v[1], g->xoff = v[2], g->yoff = v[3];
    } else if (g && key == "BITMAP") {
      inbitmap = true;
    } else if (key == "ENDCHAR") {
      g = nullptr;
    }
  }
  if (!started) Fail(no, "empty file");
  if (inbitmap) Fail(no, "file ends inside a bitmap");
  if (f.glyphs.empty()) Fail(no, "no glyphs");
  // Without a usable ascent and descent the box height stands in for both, so their sum still
  // gives a cell height.
  if (f.ascent + f.descent <= 0) f.ascent = f.bbh, f.descent = 0;
  return f;
}

bool IsControl(int c) { return c < 32 || (c >= 127 && c < 160); }

// Sets the glyph's pixels in its cell of the sheet, relative to the baseline at row ascent.
void Paint(const Glyph& g, const BdfFont& f, Pixmap& sheet, int cellw, int cellh) {
  int ox = (g.code % 16) * cellw, oy = (g.code / 16) * cellh;
  // BBX offsets count upwards from the baseline, rows downwards. With ascent 14, h 10 and yoff -2
  // the top row is 14 - 8 = 6, and the last two rows, 14 and 15, lie below the baseline.
  int toprow = f.ascent - (g.yoff + g.h);
  for (int r = 0; r < int(g.rows.size()) && r < g.h; ++r) {
    const std::string& hex = g.rows[std::size_t(r)];
    for (int c = 0; c < g.w && c / 4 < int(hex.size()); ++c) {
      int nibble = std::stoi(hex.substr(std::size_t(c / 4), 1), nullptr, 16);
      // Each hex digit holds four pixels, leftmost in the high bit: column 5 is in digit 1 under
      // mask 8 >> 1 = 4.
      if (!(nibble & (8 >> (c % 4)))) continue;
      int x = g.xoff + c, y = toprow + r;
      // Clipped to the cell, as a pixel outside would land in a neighbouring glyph.
      if (x >= 0 && x < cellw && y >= 0 && y < cellh) sheet.WritePixel(ox + x, oy + y, 0xFFFFFFFFu);
    }
  }
}

}  // namespace

Ref<Font> FontFromBdf(const std::string& bdf, const BdfOptions& o) {
  BdfFont f = Parse(bdf);
  int cellw = o.cellw > 0 ? o.cellw : f.bbw;
  int cellh = o.cellh > 0 ? o.cellh : f.ascent + f.descent;
  if (cellw <= 0 || cellh <= 0 || cellw > 2048 || cellh > 2048)
    throw BdfError("BDF: unusable cell size " + std::to_string(cellw) + "x" + std::to_string(cellh));

  auto font = std::make_shared<Font>();
  Ref<Pixmap> sheet = CreatePixmap(cellw * 16, cellh * 16, PixelFormat::RGBA8888, 4);
  // Found in a pass of its own, since the space may come anywhere in the file; without one,
  // missing codes get width 0.
  int spacew = 0;
  for (const Glyph& g : f.glyphs)
    if (g.code == 32) spacew = std::max(0, g.advance - o.hspacing);
  font->charw.assign(256, spacew);
  for (const Glyph& g : f.glyphs) {
    // Must precede the lines below, which use the code as an index into charw and as a cell
    // position.
    if (g.code < 0 || g.code > 255 || IsControl(g.code)) continue;
    font->charw[std::size_t(g.code)] = std::max(0, g.advance - o.hspacing);
    Paint(g, f, *sheet, cellw, cellh);
  }
  font->image = LoadAnimImage(sheet, cellw, cellh, 0, 256, 0);
  font->charh = cellh;
  font->maxw = cellw;
  font->hspacing = o.hspacing;
  font->vspacing = o.vspacing;
  font->base = o.base.value_or(f.ascent);
  font->top = o.top.value_or(0);
  String size = f.pixelsize > 0 ? u" " + IntToString(f.pixelsize) : String();
  // The size is added only to a family name: "Fixed" at 18 pixels gives "Fixed 18", no family just
  // "unnamed".
  font->name = o.name.value_or(f.family.empty() ? u"unnamed" : FromUtf8(f.family) + size);
  font->author = o.author.value_or(f.foundry.empty() ? u"unknown" : FromUtf8(f.foundry));
  return font;
}

}  // namespace orbivane
