// colour-spaces: the colour conversions. Prints two colours in every space the library converts
// to (HSL, HSV, HCY, XYZ, L*a*b*, CMY, CMYK, YIQ, YUV) with each one converted back (packing
// truncates, so a channel can come back one lower), and draws the way from one colour to the other
// mixed three ways: straight in RGB, around the hue circle in HSL, and in even steps of lightness
// in L*a*b*. No window.
//
//   colour-spaces [OUT.png]       (default: colour-spaces.png)
#include <cmath>
#include <cstdio>
#include <string>

#include "colour/colour.h"
#include "font/font.h"
#include "image/pixmap.h"
#include "strips.h"

using namespace orbivane;

namespace {

// One space: its name, and the way there and back.
struct Space {
  const char* name;
  ColorTriple (*to)(const ColorTriple&);
  ColorTriple (*from)(const ColorTriple&);
};
constexpr Space kSpaces[] = {{"HSL", rgbtohsl, hsltorgb}, {"HSV", rgbtohsv, hsvtorgb}, {"HCY", rgbtohcy, hcytorgb},
                             {"XYZ", rgbtoxyz, xyztorgb}, {"Lab", rgbtolab, labtorgb}, {"CMY", rgbtocmy, cmytorgb},
                             {"YIQ", rgbtoyiq, yiqtorgb}, {"YUV", rgbtoyuv, yuvtorgb}};

void PrintColour(uint32_t packed) {
  const ColorTriple rgb = unpackrgb(packed);
  std::printf("#%06X\n", packed);
  for (const Space& s : kSpaces) {
    const ColorTriple c = s.to(rgb);
    std::printf("  %-4s %9.4f %9.4f %9.4f           back: #%06X\n", s.name, c[0], c[1], c[2], packrgb(s.from(c)));
  }
  const ColorCMYK k = rgbtocmyk(rgb);
  std::printf("  CMYK %9.4f %9.4f %9.4f %9.4f back: #%06X\n", k[0], k[1], k[2], k[3], packrgb(cmyktorgb(k)));
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }

// The colour t of the way (0 to 1) from a to b, mixed in strip i's space; packed RGB.
uint32_t Between(int strip, const ColorTriple& a, const ColorTriple& b, float t) {
  if (strip == 0) return packrgb({Mix(a[0], b[0], t), Mix(a[1], b[1], t), Mix(a[2], b[2], t)});
  if (strip == 1) {
    ColorTriple ha = rgbtohsl(a), hb = rgbtohsl(b);
    // Hue is a fraction of a turn: go the shorter way round.
    if (hb[0] - ha[0] > 0.5f) ha[0] += 1.0f;
    if (ha[0] - hb[0] > 0.5f) hb[0] += 1.0f;
    float h = Mix(ha[0], hb[0], t);
    return packrgb(hsltorgb({h - std::floor(h), Mix(ha[1], hb[1], t), Mix(ha[2], hb[2], t)}));
  }
  const ColorTriple la = rgbtolab(a), lb = rgbtolab(b);
  return packrgb(labtorgb({Mix(la[0], lb[0], t), Mix(la[1], lb[1], t), Mix(la[2], lb[2], t)}));
}

bool Draw(const std::string& out) {
  RegisterEmbeddedFont();
  Ref<Font> font = loadfont(u"incbin::vemofont.ift");
  if (!font) return false;
  Ref<Pixmap> p = CreatePixmap(strips::kWidth, strips::kHeight, PixelFormat::RGBA8888);
  for (int y = 0; y < strips::kHeight; ++y)
    for (int x = 0; x < strips::kWidth; ++x) WritePixel(p, x, y, strips::kBackground);
  const ColorTriple a = unpackrgb(strips::kFrom), b = unpackrgb(strips::kTo);
  const char16_t* labels[] = {u"RGB: a straight mix", u"HSL: around the hue circle", u"Lab: even steps of lightness"};
  font->setpixcolor(static_cast<int32_t>(0xFFE8ECF4));
  for (int i = 0; i < strips::kStrips; ++i) {
    font->Draw(labels[i], 4, strips::StripTop(i) - strips::kLabelH, Font::LALIGN, std::nullopt, 1, 1, p);
    for (int x = 0; x < strips::kWidth; ++x) {
      const uint32_t c = 0xFF000000u | Between(i, a, b, float(x) / float(strips::kWidth - 1));
      for (int y = 0; y < strips::kStripH; ++y) WritePixel(p, x, strips::StripTop(i) + y, c);
    }
  }
  return SavePixmapPNG(p, FromUtf8(out), 9);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "colour-spaces.png";
  initcolor();
  PrintColour(strips::kFrom);
  PrintColour(strips::kTo);
  if (!Draw(out)) {
    std::fprintf(stderr, "colour-spaces: cannot draw %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: the mixes\n", out.c_str());
  return 0;
}
