// font: bitmap fonts in our own file format ("gont", the older "font", and "gset" font sets), and
// measuring, wrapping, laying out and drawing text with them, on the screen or into a pixmap.
// Not here: blending pixels (colour/), talking to the window (platform/).
//
//   Ref<Font> f = loadfont(u"incbin::vemofont.ift");     // the first font loaded becomes the default
//   drawtext(u"Resources:", 8, 4);                       // default font, current colour
//   int w = fonttextwidth(u"160");
//   Vector ext = f->Draw(u"Enter seed", 0, 300, Font::CENTER, Vector::Create(800, 0, 0));
//   f->DrawUtf8("Привет, € — naïve", 0, 20);            // UTF-8 from a std::string
//
// A font record has glyphs and widths for codes 0..255. A font set (a "gset" file, see FontSet
// below) adds pages of 256 glyphs for any other blocks of Unicode, kerning pairs and a replacement
// glyph. Text is UTF-16: a surrogate pair is one code point. A code point the font lacks is drawn
// by the first of its fallbacks that has it, else by its replacement glyph, else by a box; it is
// never drawn as another character. A width table shorter than 256 entries reads as 0 past its end.
// Error convention: Font::Read returns nullptr for an unknown magic, an undecodable glyph sheet or
// width table, or a font set that breaks its limits, and lets StreamError("Error reading from
// stream") out when the data ends early.
// The writers whose success is 0 (Font::Write, writeinttable, Font::Export) return -1 for what they
// cannot store; Write and writeinttable refuse before writing a byte, so whatever they report
// written reads back equal. A failing stream lets its own StreamError out of the writers given
// one; Font::Export, which opens its own files, returns -1 instead.
// Threads: the default and measuring fonts and the box glyphs (FontModule) are module state, which
// loading fonts, Draw with a wrapping width and measuring or drawing a code the font lacks all
// write: load, measure and draw text from one thread (the frame thread, since drawing goes to the
// window). Each Font from one thread at a time. Font::Read, Font::Write and the codecs touch no
// module state: any thread with its own stream.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "../colour/blend.h"
#include "../geometry/geometry.h"
#include "../runtime/list.h"
#include "../image/pixmap.h"
#include "../runtime/stream.h"
#include "../runtime/strings.h"
#include "wrap.h"

namespace orbivane {

class FontSet;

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
  // ---- beyond codes 0..255 ----
  Ref<FontSet> set;                       // pages, kerning pairs, replacement; nullptr: one page
  int32_t usekerning = 1;                 // 0: the set's kerning pairs are not applied
  // Tried in order for a code point above 255 this font lacks (their own glyphs only, not their
  // fallbacks). A fallback's glyph sits on this font's baseline when both fonts' base rows lie in
  // their cells, else top on top; it advances by its own width and this font's hspacing.
  // NOTE: fonts that name each other keep each other alive until one list is cleared.
  std::vector<Ref<Font>> fallbacks;

  // Advance of a code from this record's table: codes are taken by their low 8 bits; 0 past a
  // short table.
  int32_t CharWidth(int32_t code) const {
    const std::size_t i = uint32_t(code) & 255u;
    return i < charw.size() ? charw[i] : 0;
  }
  // Advance (without hspacing) of the glyph that draws the code point: see the header's top.
  int32_t GlyphWidth(int32_t codepoint) const;
  // 1 when the font itself (not a fallback) has a glyph for the code point: 0..255 always.
  int32_t HasGlyph(int32_t codepoint) const;
  // The kerning adjustment in pixels between two code points (0 with usekerning 0).
  int32_t Kerning(int32_t first, int32_t second) const;

  // ---- measuring and drawing ----
  // charh + vspacing.
  int32_t height() const;
  // Width of one line: sum of (charw + hspacing), less one hspacing when not 0. Unscaled.
  int32_t linelength(const String& text) const;
  // Draws the glyphs from (x, y) (snapped to stagger), into pixmap when given; returns the advance.
  // Into a pixmap each glyph pixel is composited through blend (colour/blend.h): by default the
  // compositing module's current mode and flags, else the mode and flags it names.
  int32_t line(const String& text, int32_t x, int32_t y, int32_t unscaled = 0,
               const Ref<Pixmap>& pixmap = nullptr, const PixelBlend& blend = {});
  // Extent (width, height, character count) of the text, wrapped at box->x when given and not 0.
  // WARNING: not the extent Draw draws, whose layout differs: Draw wraps with a look-back of 15
  // characters (Size 9) at box->x divided by the drawing scale (Size unscaled), keeps box->y and
  // box->z, counts an empty last line (Size drops it) and measures unwrapped lines with the spacing
  // after their last character. A pixmap sized by Size can lose Draw's last line; SizeAsDrawn gives
  // Draw's extent.
  Vector Size(const String& text, std::optional<Vector> box = std::nullopt) const;
  // The extent Draw draws, laid out as Draw lays it out: exactly what Draw(text, x, y, align, box,
  // 0, unscaled) returns (widest line, bottom of the last counted line, 0), for any x, y and align,
  // without drawing and without making the font the measuring font. Size a pixmap for Draw by it.
  Vector SizeAsDrawn(const String& text, std::optional<Vector> box = std::nullopt,
                     int32_t unscaled = 0) const;
  // Lays out (wrapping with the word-wrap module) and, when draw != 0, draws the text, into pixmap
  // when given, through blend as line does. Returns (widest line, bottom of the last counted
  // line, 0).
  Vector Draw(const String& text, int32_t x, int32_t y, int32_t align = LALIGN,
              std::optional<Vector> box = std::nullopt, int32_t draw = 1, int32_t unscaled = 0,
              const Ref<Pixmap>& pixmap = nullptr, const PixelBlend& blend = {});
  // The single-pass layout: breaks at 10, 13 and 255 and before the first character that does not
  // fit, never hyphenates; draws as Draw does. Returns (widest line, height, characters consumed).
  Vector DrawOld(const String& text, int32_t x, int32_t y, int32_t align = LALIGN,
                 std::optional<Vector> box = std::nullopt, int32_t draw = 1, int32_t unscaled = 0,
                 const Ref<Pixmap>& pixmap = nullptr, const PixelBlend& blend = {});

  // The same for UTF-8 text (a user's std::string): decoded with FromUtf8 (an invalid byte
  // becomes U+FFFD).
  int32_t linelengthUtf8(std::string_view utf8) const;
  Vector SizeUtf8(std::string_view utf8, std::optional<Vector> box = std::nullopt) const;
  Vector DrawUtf8(std::string_view utf8, int32_t x, int32_t y, int32_t align = LALIGN,
                  std::optional<Vector> box = std::nullopt, int32_t draw = 1, int32_t unscaled = 0,
                  const Ref<Pixmap>& pixmap = nullptr, const PixelBlend& blend = {});

  // ---- pixmap rendering ----
  int32_t setpixcolor(int32_t argb);   // pixrgb = argb, usepixrgb = 1
  int32_t clearpixcolor();             // usepixrgb = 0
  // The glyph pixel p recoloured with q: alpha = min of both alphas, RGB of q.
  static uint32_t getpixel(uint32_t p, uint32_t q);

  // ---- files ----
  // Reads one font file; nullptr when the magic is unknown or a glyph sheet/width table does not
  // decode. Throws StreamError when the data ends early (see the error convention above).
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
  // path without its extension, each in place of an old one only once it is whole (WriteStream).
  // Returns 0, or -1 when either cannot be written (*failed, when given, names the first), which
  // then stays as it was; the other is written all the same.
  // NOTE: named Export because export is a C++ keyword.
  int32_t Export(const String& path, String* failed = nullptr) const;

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

// ---- font sets ---------------------------------------------------------------------------------
// A font set covers any code points: its Font record is the page of codes 0..255, and the set adds
// a page of 256 glyphs for each further block of Unicode it covers (block b holds the code points
// b * 256 .. b * 256 + 255), each page a font record of its own (frame c, charw[c]) with a note of
// which of its codes the set has; kerning pairs; and the glyph that stands for a missing code point.
// Lines are laid out with the Font's own metrics (charh, hspacing, vspacing) whatever page a glyph
// comes from; a glyph is drawn from its own page's cell (its image frame, maxw x charh).
//
// The "gset" file (integers little-endian, every count checked before anything is read for it):
//   magic        4   "gset" (67 73 65 74)
//   version      2   1
//   page count   2   1 to kMaxFontPages
//   per page:    block (2, 0 to 0x10FF, strictly increasing, the first 0), coverage (32 bytes: bit
//                c % 8 of byte c / 8 set when the set has code block * 256 + c; all 256 for block
//                0), then the page's font record exactly as Font::Write writes a "gont" file
//   replacement  1   0: none (a box is drawn); 1: its advance (int32) and its cell as a PNG
//                    datastream follow
//   pair count   4   0 to kMaxKernPairs
//   per pair:    first (4), second (4) code points, each 0 to 0x10FFFF, adjust (2, signed pixels);
//                in increasing (first, second) order, no pair twice
// A font whose set has no page beyond block 0, no pair and no replacement is written as the plain
// "gont" file of its record, byte for byte as a font without a set.
inline constexpr int32_t kMaxFontPages = 0x1100;      // every block of Unicode once
inline constexpr int32_t kMaxKernPairs = 1 << 20;

// One page of a set: the glyphs of one block of 256 code points.
struct FontPage {
  int32_t block = 0;                      // code point >> 8
  Ref<Font> glyphs;                       // frame c and charw[c] are code point block * 256 + c
  std::array<uint8_t, 32> coverage{};     // bit c: the set has code point block * 256 + c
  bool Has(int32_t c) const { return (coverage[std::size_t(c) >> 3] >> (c & 7)) & 1; }
  void Cover(int32_t c) { coverage[std::size_t(c) >> 3] |= uint8_t(1u << (c & 7)); }
};

// A kerning pair: between first and second the pen moves by adjust pixels (negative: closer).
struct KernPair {
  int32_t first = 0, second = 0, adjust = 0;
  bool operator==(const KernPair&) const = default;
};

// The pages beyond codes 0..255, the kerning pairs and the replacement glyph of a font set.
class FontSet {
 public:
  // Adds or replaces the page of its block (1 to 0x10FF; block 0 is the Font record itself).
  // Returns false, changing nothing, for a block outside that range or a page without glyphs.
  bool AddPage(const FontPage& page);
  // The page of a block, nullptr when the set has none.
  const FontPage* Page(int32_t block) const;
  // The pages in increasing block order.
  const std::vector<FontPage>& Pages() const { return pages_; }

  // Replaces the kerning pairs (sorted; of a pair given twice the last counts; adjust 0 dropped).
  void SetKerning(std::vector<KernPair> pairs);
  const std::vector<KernPair>& KerningPairs() const { return pairs_; }
  // The adjustments of pairs within codes 0..255 as a 256 x 256 table (first * 256 + second),
  // nullptr when there are none; an entry of kFarKern means: ask Kerning.
  const int8_t* LatinKerning() const { return latin_.empty() ? nullptr : latin_.data(); }
  static constexpr int8_t kFarKern = INT8_MIN;
  // The adjustment between two code points, 0 for a pair the set does not have.
  int32_t Kerning(int32_t first, int32_t second) const {
    if (uint32_t(first) < 256u && uint32_t(second) < 256u) {
      if (latin_.empty()) return 0;
      const int32_t a = latin_[std::size_t(first) << 8 | std::size_t(second)];
      if (a != kFarKern) return a;
    }
    return KerningFar(first, second);
  }

  // The replacement glyph: a one-frame image and its advance; nullptr for none.
  Ref<Image> replacement;
  int32_t replacementw = 0;

 private:
  std::vector<FontPage> pages_;
  std::vector<int16_t> index_;            // block -> position in pages_ + 1 (0 = none)
  std::vector<KernPair> pairs_;
  std::vector<int8_t> latin_;             // 256 x 256 adjustments of pairs within codes 0..255
  int32_t KerningFar(int32_t first, int32_t second) const;
};

// The code point at text[i] (a surrogate pair is one; a lone surrogate is itself) and how many code
// units it takes (1 or 2).
int32_t CodePointAt(std::u16string_view text, std::size_t i, int* units = nullptr);

// ---- module functions --------------------------------------------------------------------------
// Reads a font from the address; the first font read while there is no default becomes it.
// nullptr, saying nothing more, when the address cannot be opened, holds no font file, or holds one
// whose glyph sheet, width table or font set does not decode (LoadFontWithReason says which).
// WARNING: a file that ends early throws StreamError("Error reading from stream") out of loadfont,
// as out of Font::Read; LoadFontWithReason throws nothing.
Ref<Font> loadfont(const String& url);
// What LoadFontWithReason gives: the font, or why there is none.
struct FontLoad {
  enum class Failure { None, CannotOpen, NotAFont, Damaged, EndsEarly };
  Ref<Font> font;                   // nullptr when it failed
  Failure failure = Failure::None;
  String reason;                    // for a person, naming the address; empty when it loaded
  explicit operator bool() const { return font != nullptr; }
};
// loadfont that says why it failed and throws nothing: an address that cannot be opened, a file that
// is not a font file, one whose glyph sheet, width table or font set does not decode (damaged), one
// that ends early. As with loadfont, the first font it loads while there is no default becomes it.
FontLoad LoadFontWithReason(const String& url);
int32_t setfont(const Ref<Font>& font);
// Draws with the font or the default; with neither, prints the text to standard output.
int32_t drawtext(const String& text, float x, float y, const Ref<Font>& font = nullptr);
int32_t fonttextwidth(const String& text, const Ref<Font>& font = nullptr);
// drawtext and fonttextwidth of UTF-8 text.
int32_t DrawTextUtf8(std::string_view utf8, float x, float y, const Ref<Font>& font = nullptr);
int32_t TextWidthUtf8(std::string_view utf8, const Ref<Font>& font = nullptr);
// Advance (GlyphWidth + hspacing) in measurefont, else the default font; 0 with neither.
int32_t fontcharwidth(int32_t code);
// The advances (charw + hspacing) of the font's codes 0..255, the width table WrapLines and wraptext
// take (wrap.h); a code above 255 measures as its low 8 bits there, as CharWidth does.
std::array<int32_t, 256> AdvanceTable(const Font& f);
// The lines of text wrapped at width as Draw wraps them: each code point measured by the glyph
// that draws it (GlyphWidth + hspacing), kerning pairs applied within a line, a surrogate pair
// never split; lookback -1 means the default (9).
std::vector<linedata> WrapLines(std::u16string_view text, int32_t width, const Font& f,
                                int32_t lookback = -1, int32_t hyphenate = 1,
                                const String& suffix = u"");

// The module's state, in one place; ResetFontModule() for tests.
struct FontModule {
  Ref<Font> defaultfont;
  Ref<Font> measurefont;
  std::map<int32_t, Ref<Image>> boxes;  // the box glyph of each cell height drawn so far
};
FontModule& fontmodule();
void ResetFontModule();

// The embedded font file (assets/vemofont.ift), registered as "incbin::vemofont.ift".
void RegisterEmbeddedFont();

// The pixmap branch of Font::line: composites the cell of code (low 8 bits) with its top-left at
// (x, y) into pixmap at strength 255 through blend, recoloured by pixrgb while usepixrgb is 1,
// clipped to the pixmap.
void RenderGlyphToPixmap(const Font& f, int code, int x, int y, const Ref<Pixmap>& pixmap,
                         const PixelBlend& blend = {});

}  // namespace orbivane
