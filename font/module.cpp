// The font module's functions: loading a font (the first one read becomes the default), the
// default and measuring fonts, and the convenience calls the game draws and measures with.
#include "font/font.h"
#include "font/layout_internal.h"
#include "platform/graphics.h"
#include "runtime/arith.h"

namespace orbivane {

// Loads, draws and measures through one shared FontModule, built on the first call. A loader reads
// a font from a stream and fills the default slot if it is empty; text drawing and text width then
// use the caller's font or else that default. With neither, drawing prints the text and measuring
// gives 0.
FontModule& fontmodule() {
  static FontModule m;
  return m;
}

// Dropping both fonts leaves the default slot empty, so the next font loaded fills it again.
void ResetFontModule() { fontmodule() = FontModule{}; }

Ref<Font> loadfont(const String& url) {
  Ref<Stream> s = ReadStream(url);
  if (!s) return nullptr;
  Ref<Font> f = Font::Read(*s);
  CloseStream(s);
  // A null f leaves the slot empty, so a later load can still fill it.
  if (!fontmodule().defaultfont) fontmodule().defaultfont = f;
  return f;
}

FontLoad LoadFontWithReason(const String& url) {
  using Failure = FontLoad::Failure;
  auto failed = [&](Failure failure, const String& reason) { return FontLoad{nullptr, failure, reason}; };
  Ref<Stream> s = ReadStream(url);
  if (!s) return failed(Failure::CannotOpen, u"cannot open " + url);
  FontFailure why = FontFailure::None;
  Ref<Font> f;
  // ReadFontWhy lets a StreamError out, so it is caught here to close the stream before reporting.
  try {
    f = ReadFontWhy(*s, why);
  } catch (const StreamError&) {
    CloseStream(s);
    return failed(Failure::EndsEarly, url + u" ends early: the font file is cut short");
  }
  CloseStream(s);
  switch (why) {
    case FontFailure::None: break;
    case FontFailure::NotAFont: return failed(Failure::NotAFont, url + u" is not a font file");
    case FontFailure::Damaged:
      return failed(Failure::Damaged, url + u" is a damaged font file: its glyph sheet or width table does not decode");
    case FontFailure::DamagedSet:
      return failed(Failure::Damaged, url + u" is a damaged font set: it breaks the format or its limits");
  }
  // Every failure has returned by now, so none can reach the default slot.
  if (!fontmodule().defaultfont) fontmodule().defaultfont = f;
  return FontLoad{f, Failure::None, u""};
}

// A null font clears the default.
int32_t setfont(const Ref<Font>& font) {
  fontmodule().defaultfont = font;
  return 0;
}

int32_t drawtext(const String& text, float x, float y, const Ref<Font>& font) {
  const Ref<Font>& f = font ? font : fontmodule().defaultfont;
  if (!f) {
    PrintLine(text);
    return 0;
  }
  // Positions truncate toward zero: 12.9 draws at 12, -0.5 at 0.
  f->Draw(text, TruncSat(x), TruncSat(y), Font::LALIGN, std::nullopt, 1, 0, nullptr);
  return 0;
}

int32_t fonttextwidth(const String& text, const Ref<Font>& font) {
  const Ref<Font>& f = font ? font : fontmodule().defaultfont;
  return f ? f->Size(text).x : 0;
}

int32_t fontcharwidth(int32_t code) {
  const FontModule& m = fontmodule();
  // measurefont wins over the default here, unlike in fonttextwidth.
  const Ref<Font>& f = m.measurefont ? m.measurefont : m.defaultfont;
  return f ? AddWrap(f->GlyphWidth(code), f->hspacing) : 0;
}

int32_t DrawTextUtf8(std::string_view utf8, float x, float y, const Ref<Font>& font) {
  return drawtext(FromUtf8(utf8), x, y, font);
}

int32_t TextWidthUtf8(std::string_view utf8, const Ref<Font>& font) {
  return fonttextwidth(FromUtf8(utf8), font);
}

}  // namespace orbivane
