// font: bitmap fonts in our own file format ("gont", and the older "font"), and measuring, wrapping,
// laying out and drawing text with them, on the screen or into a pixmap.
// Not here: blending pixels (colour/), talking to the window (platform/).
//
//   Ref<Font> f = loadfont(u"incbin::vemofont.ift");     // the first font loaded becomes the default
//   drawtext(u"Resources:", 8, 4);                       // default font, current colour
//   int w = fonttextwidth(u"160");
//   Vector ext = f->Draw(u"Enter seed", 0, 300, Font::CENTER, Vector::Create(800, 0, 0));
//
// A font has glyphs and widths for codes 0..255. Codes above 255 have no glyph of their own: they are
// measured and drawn as their low 8 bits, like the single-pass layout does (never an index outside
// the 256-entry tables). A width table shorter than 256 entries reads as 0 past its end.
// Error convention: Font::Read returns nullptr for an unknown magic or an undecodable glyph sheet or
// width table, and lets StreamError("Error reading from stream") out when the data ends early.
// The writers whose success is 0 (Font::Write, writeinttable, Font::Export) return -1 for what they
// cannot store; Write and writeinttable refuse before writing a byte, so whatever they report
// written reads back equal. A failing stream lets its own StreamError out of every writer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "../geometry/geometry.h"
#include "../runtime/list.h"
#include "../image/pixmap.h"
#include "../runtime/stream.h"
#include "../runtime/strings.h"

namespace orbivane {

// ---- the font record ---------------------------------------------------------------------------
// NOTE: a font shares itself so that Draw can make it the measuring font; a font that no Ref owns
// draws and measures alike but leaves the measuring font as it was.
class Font : public std::enable_shared_from_this<Font> {
 public:
  static constexpr int LALIGN = 0, RALIGN = 1, CENTER = 2;

  int32_t stagger = 0;                    // grid step that line() snaps its start to (0 = none)
  Ref<Image> image;                       // 256 frames, frame c = glyph of code c
  std::vector<int32_t> charw = std::vector<int32_t>(256, 0);  // advance per code
  int32_t charh = 0;                      // cell height = line height
  int32_t maxw = 0;                       // cell width
  int32_t base = 0;                       // stored, not used by drawing
  int32_t top = 0;                        // stored, not used by drawing
  String name = u"unnamed";
  String author = u"unknown";
  int32_t hspacing = 0;                   // extra pixels after every character
  int32_t vspacing = 0;                   // extra pixels between lines (may be negative)
  int32_t pixrgb = 0;                     // ARGB override colour for pixmap rendering
  int32_t usepixrgb = 0;                  // 1 while the override is on

  // Advance of a code from the table: codes are taken by their low 8 bits; 0 past a short table.
  int32_t CharWidth(int32_t code) const;

  // ---- measuring and drawing ----
  // charh + vspacing.
  int32_t height() const;
  // Width of one line: sum of (charw + hspacing), less one hspacing when not 0. Unscaled.
  int32_t linelength(const String& text) const;
  // Draws the glyphs from (x, y) (snapped to stagger), into pixmap when given; returns the advance.
  int32_t line(const String& text, int32_t x, int32_t y, int32_t unscaled = 0,
               const Ref<Pixmap>& pixmap = nullptr);
  // Extent (width, height, character count) of the text, wrapped at box->x when given and not 0.
  Vector Size(const String& text, std::optional<Vector> box = std::nullopt) const;
  // Lays out (wrapping with the word-wrap module) and, when draw != 0, draws the text.
  // Returns (widest line, bottom of the last counted line, 0).
  Vector Draw(const String& text, int32_t x, int32_t y, int32_t align = LALIGN,
              std::optional<Vector> box = std::nullopt, int32_t draw = 1, int32_t unscaled = 0,
              const Ref<Pixmap>& pixmap = nullptr);
  // The single-pass layout: breaks at 10, 13 and 255 and before the first character that does not
  // fit, never hyphenates. Returns (widest line, height, characters consumed).
  Vector DrawOld(const String& text, int32_t x, int32_t y, int32_t align = LALIGN,
                 std::optional<Vector> box = std::nullopt, int32_t draw = 1, int32_t unscaled = 0,
                 const Ref<Pixmap>& pixmap = nullptr);

  // ---- pixmap rendering ----
  int32_t setpixcolor(int32_t argb);   // pixrgb = argb, usepixrgb = 1
  int32_t clearpixcolor();             // usepixrgb = 0
  // The glyph pixel p recoloured with q: alpha = min of both alphas, RGB of q.
  static uint32_t getpixel(uint32_t p, uint32_t q);

  // ---- files ----
  // Reads one font file; nullptr when the magic is unknown or a glyph sheet/width table does not decode.
  static Ref<Font> Read(Stream& s);
  // Writes the font in the "gont" format at the stream's position; returns 0. Returns -1 having
  // written nothing for a font that would not read back equal: no glyph image, or not 256 frames
  // of one size; cells under 1 x 1 px (a sheet under 16 px) or a sheet beyond the pixmap limits;
  // a width table writeinttable refuses; a name or author with a code above 254. base and top are
  // stored as their low 16 bits (a font read from a file always has them in 0..65535).
  int32_t Write(Stream& s) const;
  // How Write(s, sheet) stores the glyph sheet: as writepngstream does (truecolour with alpha), or
  // as an indexed-colour image where the sheet has at most 256 colours and the build can write one
  // (WritePngStreamIndexed; else truecolour). Either reads back to the same font; an indexed sheet
  // makes a much smaller file that loads several times faster.
  enum class Sheet { Truecolour, Indexed };
  int32_t Write(Stream& s, Sheet sheet) const;
  // A new RGBA pixmap holding the glyph sheet rebuilt from image (16 x 16 cells).
  Ref<Pixmap> constructpixmap() const;
  // Writes base + ".png" (glyph sheet, level 5) and base + ".dat" (metrics, "SFNT"), base being the
  // path without its extension. Returns 0, or -1 when the ".dat" cannot be created.
  // NOTE: named Export because export is a C++ keyword.
  int32_t Export(const String& path) const;

  // ---- comparisons for sorting font lists: 1, 0 or -1 ----
  static int comparesize(const Font& a, const Font& b);
  static int comparename(const Font& a, const Font& b);
  static int compareauthor(const Font& a, const Font& b);
};

// ---- the font file's codecs --------------------------------------------------------------------
int32_t writeinvertedstring(Stream& s, const String& text);
String readinvertedstring(Stream& s);
// 1 on success, 0 when libpng fails.
int32_t writepngstream(Stream& s, const Ref<Pixmap>& pixmap, int level);
// nullptr when libpng rejects the data.
Ref<Pixmap> readpngstream(Stream& s);
// Writes the table as a W x H image, (W, H) the divisor pair of its length with the smallest
// W*W + H*H; 0. Returns -1 having written nothing for an empty table or one whose pair does not fit
// one pixmap (any prime length above 32768, any length above 2^28).
int32_t writeinttable(Stream& s, const std::vector<int32_t>& table);
// nullptr-equivalent: an empty optional when the PNG does not decode.
std::optional<std::vector<int32_t>> readinttable(Stream& s);
// (d, |n| / d, 0) for every divisor d of |n|, in increasing d; O(sqrt |n|).
std::vector<Vector> factorpairs(int64_t n);

// ---- module functions --------------------------------------------------------------------------
// Reads a font from the address; the first font read while there is no default becomes it.
Ref<Font> loadfont(const String& url);
int32_t setfont(const Ref<Font>& font);
// Draws with the font or the default; with neither, prints the text to standard output.
int32_t drawtext(const String& text, float x, float y, const Ref<Font>& font = nullptr);
int32_t fonttextwidth(const String& text, const Ref<Font>& font = nullptr);
// Advance (charw + hspacing) in measurefont, else the default font; 0 with neither.
int32_t fontcharwidth(int32_t code);
// The advances (charw + hspacing) of the font's codes 0..255, the width table WrapLines and wraptext
// take (wrap.h); a code above 255 measures as its low 8 bits there, as it does here.
std::array<int32_t, 256> AdvanceTable(const Font& f);

// The module's state, in one place; ResetFontModule() for tests.
struct FontModule {
  Ref<Font> defaultfont;
  Ref<Font> measurefont;
};
FontModule& fontmodule();
void ResetFontModule();

// The embedded font file (assets/vemofont.ift), registered as "incbin::vemofont.ift".
void RegisterEmbeddedFont();

// The pixmap branch of Font::line: composites the cell of code (low 8 bits) with its top-left at
// (x, y) into pixmap at strength 255, recoloured by pixrgb while usepixrgb is 1, clipped to the pixmap.
void RenderGlyphToPixmap(const Font& f, int code, int x, int y, const Ref<Pixmap>& pixmap);

}  // namespace orbivane
