// blend: compositing one packed ARGB colour onto another or onto pixmap pixels through a
// replaceable blend mode, a strength and a flags word, plus the catalogue of 144 blend modes.
// Not here: colour-space conversions (colour.h), pixel buffers themselves (image/pixmap.h).
//
//   setblendmode(blendscreen, BLENDR | BLENDG | BLENDB | BLENDA);
//   uint32_t out = blendargb(0x80FF0000, 0xFF0000FF, 255, -1);   // -1: the default flags
//   blendpixel(pixmap, 3, 4, 0xFFFFFFFF, 255);
//   blendpixmap(screen, 10, 20, sprite, 255);                      // whole pixmap, clipped
//   blendfunc m = FindBlendMode("blendoverlay");                   // nullptr when unknown
//
// Colours are non-premultiplied packed ARGB (alpha bits 24-31, red 16-23, green 8-15, blue 0-7).
// Every mode takes the source channels first and delivers each output in 0..255, whatever its
// inputs (inputs outside 0..255 are clamped first).
// Error convention: nothing is reported. blendpixel requires 0 <= x < width and 0 <= y < height
// (the pixmap asserts in debug builds and ignores the write in release builds).
// Threads: the current mode and flags (BlendModule) are one for the process: setblendmode and
// everything that reads them (blendargb, blendpixel, blendargbrow, blendpixmap, a PixelBlend that
// leaves its mode or flags empty, and text drawn into a pixmap without a blend of its own) from one
// thread at a time. BlendArgbWith and BlendPixelWith with a blend that names its mode and flags
// read no module state: any thread, each pixmap from one at a time. The row kernels' tables are
// built once, safely, on first use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "../runtime/list.h"
#include "../image/pixmap.h"

namespace orbivane {

// A blend mode: source red, green, blue, destination red, green, blue in, mixed red, green, blue out.
using blendfunc = void (*)(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b);

// ---- flags ---------------------------------------------------------------------------------
constexpr int BLENDB = 1;  // the blue channel takes the mixed value
constexpr int BLENDG = 2;  // the green channel takes the mixed value
constexpr int BLENDR = 4;  // the red channel takes the mixed value
constexpr int BLENDA = 8;  // the alphas are combined (a union); clear: the destination alpha stays

// ---- module state --------------------------------------------------------------------------
void blendnormal(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b);

// The compositing module's state, in one place; ResetBlendModule() for tests.
struct BlendModule {
  blendfunc blendmode = blendnormal;  // the current mode
  int32_t blendflags = 15;            // the default flags word (-1 acts as all bits set)
  bool simd = true;  // false: the row functions keep to their one-pixel-at-a-time kernels
};
BlendModule& blendmodule();
void ResetBlendModule();
// Once-only initialisation (also initialises the colour module).
void initblend();

// ---- compositing ---------------------------------------------------------------------------
// Makes mode the current blend mode and flags the default flags word. A null mode installs
// blendnormal.
void setblendmode(blendfunc mode, int flags);
// A blend mode and flags word as a value, for compositing that must not depend on the module's
// state (text drawn into a pixmap takes one, font.h). The default, {}, is the module's current
// mode and default flags word at the time of use.
struct PixelBlend {
  blendfunc mode = nullptr;  // nullptr: the module's current mode
  int flags = -1;            // -1: the module's default flags word
};
// blendargb through the blend's mode and flags instead of the module's.
uint32_t BlendArgbWith(const PixelBlend& blend, uint32_t source, uint32_t destination, int strength);
// blendpixel through the blend's mode and flags instead of the module's.
void BlendPixelWith(const PixelBlend& blend, const Ref<Pixmap>& pixmap, int x, int y, uint32_t color,
                    int strength);
// BlendPixelWith for every pixel of the w x h rectangle of source at (sx, sy), each onto the pixel
// at its offset from (x, y) of destination, a row at a time (the parts outside either pixmap left
// out). With a tint, each source pixel counts as the tint's colour with the smaller of the two
// alphas (Font::getpixel: text recoloured). Fast where both are 4-byte formats in the default mode
// with all flags; any mode, format and strength give BlendPixelWith's values. source and
// destination are two pixmaps (for one pixmap onto itself, see blendpixmap).
void BlendRectWith(const PixelBlend& blend, const Pixmap& source, int sx, int sy, int w, int h,
                   Pixmap& destination, int x, int y, int strength, std::optional<uint32_t> tint = {});
// Mixes source onto destination: the effective alpha is the source alpha scaled by strength (0: no
// effect, 255: unchanged, above 255: scaled up to at most 255); flags -1 means the default flags.
// Returns the destination unchanged for strength 0, an effective alpha of 0 or flags 0.
uint32_t blendargb(uint32_t source, uint32_t destination, int strength, int flags);
// The pixel (x, y) becomes blendargb(color, pixel, strength, -1). A null pixmap is ignored.
void blendpixel(const Ref<Pixmap>& pixmap, int x, int y, uint32_t color, int strength);
// destination[i] = blendargb(source[i], destination[i], strength, flags) for i < count. Every
// catalogue mode but the ten that mix channels (the luma, sum, channel-push and brighten modes)
// has a row kernel: the default mode with all flags set and the colour-space modes run several
// pixels at a time where the processor allows (AVX2), the per-channel modes look channels up in a
// table built on first use (64 KB per mode). The arrays are the same one or do not overlap.
void blendargbrow(const uint32_t* source, uint32_t* destination, std::size_t count, int strength,
                  int flags);
// blendpixel for every pixel of source, its top-left corner placed at (x, y) of destination, the
// parts outside destination left out. Fast for RGBA8888 and BGRA8888 pixmaps; other formats go
// pixel by pixel. Null pixmaps are ignored; a pixmap blended onto itself reads its old pixels.
void blendpixmap(const Ref<Pixmap>& destination, int x, int y, const Ref<Pixmap>& source,
                 int strength);

// ---- the catalogue: lookup -----------------------------------------------------------------
struct BlendModeEntry {
  std::string_view name;  // the function's name, e.g. "blendoverlay"
  blendfunc mode;
};
constexpr std::size_t kBlendModeCount = 144;
// Every mode in catalogue order: 71 arithmetic, 66 colour-space, 7 bitwise.
const std::array<BlendModeEntry, kBlendModeCount>& blendmodes();
// The mode of that name, or nullptr.
blendfunc FindBlendMode(std::string_view name);

// ---- the catalogue: arithmetic modes -------------------------------------------------------
// Per channel, s the source and d the destination value; / truncates; "float" modes truncate at
// the end. s1, s2 are the source's other channels; sum = r + g + b; luma = 3 r + 6 g + b.
#define ORBIVANE_BLENDFUNC(name) \
  void name(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b)
// (blendnormal above: s)
ORBIVANE_BLENDFUNC(blendlighten);           // max(s, d)
ORBIVANE_BLENDFUNC(blenddarken);            // min(s, d)
ORBIVANE_BLENDFUNC(blendexclusion);         // float: s + d - s d / 127.5
ORBIVANE_BLENDFUNC(blenddifference);        // |s - d|
ORBIVANE_BLENDFUNC(blendgrainmerge);        // clamp(d + s - 127)
ORBIVANE_BLENDFUNC(blendcontrast);          // d > 127: clamp(d + s - 127), else clamp(d - s + 127)
ORBIVANE_BLENDFUNC(blendmultiply);          // s d / 255
ORBIVANE_BLENDFUNC(blendscreen);            // s + d - s d / 255
ORBIVANE_BLENDFUNC(blendoverlay);           // hard light keyed on d
ORBIVANE_BLENDFUNC(blendsoftlight);         // float: soft light, k and w and the sum rounded to float
ORBIVANE_BLENDFUNC(blendhardlight);         // s >= 128: screen of 2s - 255, else multiply by 2s
ORBIVANE_BLENDFUNC(blendcolordodge);        // s = 255: 255, else min(255, 256 d / (255 - s))
ORBIVANE_BLENDFUNC(blendcolorburn);         // s = 0: 0, else max(0, 255 - 256 (255 - d) / s)
ORBIVANE_BLENDFUNC(blendaddlinearburn);     // min(255, d + max(0, d + s - 255))
ORBIVANE_BLENDFUNC(blenddarkensub);         // max(0, d - max(0, d - s))
ORBIVANE_BLENDFUNC(blendadddarken);         // min(255, d + min(s, d))
ORBIVANE_BLENDFUNC(blendsubinverse);        // max(0, d - min(255 - s, d))
ORBIVANE_BLENDFUNC(blendsourceweighted);    // s (s + d) / 510
ORBIVANE_BLENDFUNC(blenddestweighted);      // d (s + d) / 510
ORBIVANE_BLENDFUNC(blendglow);              // d = 255: 255, else min(255, s s / (255 - d))
ORBIVANE_BLENDFUNC(blendreflect);           // s = 255: 255, else min(255, d d / (255 - s))
ORBIVANE_BLENDFUNC(blendfreeze);            // d = 0: 0, else max(0, 255 - (255 - s)^2 / d)
ORBIVANE_BLENDFUNC(blendheat);              // s = 0: 0, else max(0, 255 - (255 - d)^2 / s)
ORBIVANE_BLENDFUNC(blendsumdistance);       // d |255 - s - d| / 255
ORBIVANE_BLENDFUNC(blendpinlight);          // s >= 128: max(2s - 256, d), else min(2s, d)
ORBIVANE_BLENDFUNC(blendvividlight);        // colour dodge above 127, colour burn below
ORBIVANE_BLENDFUNC(blendhardmix);           // 255 when the vivid light value is >= 128, else 0
ORBIVANE_BLENDFUNC(blendcubemultiply);      // d s^3 / 255^3
ORBIVANE_BLENDFUNC(blendadd);               // min(255, s + d)
ORBIVANE_BLENDFUNC(blendsubtract);          // max(0, d - s)
ORBIVANE_BLENDFUNC(blendinversesubtract);   // min(255, d - s + 255)
ORBIVANE_BLENDFUNC(blendlinearburn);        // max(0, d + s - 255)
ORBIVANE_BLENDFUNC(blendlinearlight);       // clamp(2s + d - 255)
ORBIVANE_BLENDFUNC(blendlumamix);           // (luma cross + luma self) / 2
ORBIVANE_BLENDFUNC(blendlumacross);         // (s lumad + d lumas) / 5100
ORBIVANE_BLENDFUNC(blendlumaself);          // (s lumas + d lumad) / 5100
ORBIVANE_BLENDFUNC(blendpower);             // float: d ^ (s / 255); s = 0 gives 1
ORBIVANE_BLENDFUNC(blendlog);               // float: max(0, d ln s / ln 255); s = 0 gives 0
ORBIVANE_BLENDFUNC(blendselflerp);          // (d (255 - s) + s s) / 255
ORBIVANE_BLENDFUNC(blenddestweighted2);     // d (s + d) / 510
ORBIVANE_BLENDFUNC(blendsumproduct);        // (d + sumd) (s + sums) / 4080
ORBIVANE_BLENDFUNC(blendsourcesum);         // sums (s + d) / 2040
ORBIVANE_BLENDFUNC(blenddestsum);           // sumd (s + d) / 2040
ORBIVANE_BLENDFUNC(blenddistancedarken);    // max(0, d - |d - s|)
ORBIVANE_BLENDFUNC(blendmidscale);          // min(255, (d |s - 127|) >> 7)
ORBIVANE_BLENDFUNC(blendsquareadd);         // min(255, d + s s d / 65025)
ORBIVANE_BLENDFUNC(blendsquareburn);        // max(0, d - (255 - s)^2 (255 - d) / 65025)
ORBIVANE_BLENDFUNC(blenddoublemultiply);    // float: min(255, d s / 127.5)
ORBIVANE_BLENDFUNC(blendcurveburn);         // float: d - (255 - s) ((255 - s) / 127.5 - 1), clamped
ORBIVANE_BLENDFUNC(blendcurvedodge);        // float: d + s (s / 127.5 - 1), clamped
ORBIVANE_BLENDFUNC(blendcurveboth);         // curve dodge of (curve burn, destination)
ORBIVANE_BLENDFUNC(blendchannelpush);       // clamp(2s + d - s1 - s2)
ORBIVANE_BLENDFUNC(blendchannelpushhalf);   // clamp(s + d - (s1 + s2) / 2)
ORBIVANE_BLENDFUNC(blendoverlayluma);       // luma cross of (source, overlay)
ORBIVANE_BLENDFUNC(blendbrighten);          // min(255, d + ((sums + s) >> 2))
ORBIVANE_BLENDFUNC(blendhardlightmax);      // max(hard light, double multiply)
ORBIVANE_BLENDFUNC(blendscreensoftlight);   // screen of (source, soft light)
ORBIVANE_BLENDFUNC(blendaddmultiply);       // min(255, s + s d / 255)
ORBIVANE_BLENDFUNC(blendsoftlightoverlay);  // soft light of (overlay, destination)
ORBIVANE_BLENDFUNC(blendaverage);           // (s + d) >> 1
ORBIVANE_BLENDFUNC(blendmodulo);            // d mod (s + 1)
ORBIVANE_BLENDFUNC(blendrawmultiply);       // min(255, s d)
ORBIVANE_BLENDFUNC(blendsine);              // float: |sin(s 180/256 degrees)| d
ORBIVANE_BLENDFUNC(blendcosine);            // float: |cos(s 180/256 degrees)| d
ORBIVANE_BLENDFUNC(blendtangent);           // float: d + 32 tan(s 180/256 - 90 degrees), clamped
ORBIVANE_BLENDFUNC(blendtangentsoft);       // the same with 8
ORBIVANE_BLENDFUNC(blendtangenthard);       // the same with 128
ORBIVANE_BLENDFUNC(blendscaleup);           // min(255, d + ((s d) >> 8))
ORBIVANE_BLENDFUNC(blendscaleburn);         // max(0, d + ((s d) >> 8) - 255)
ORBIVANE_BLENDFUNC(blendscaledown);         // max(0, d - ((s d) >> 8))

// ---- the catalogue: colour-space modes -----------------------------------------------------
// Both colours are converted (colour.h), the new components below are converted back and every
// channel is trunc(c * 255). S is the source and D the destination in the space; the HCY, XYZ,
// Lab, YIQ and YUV modes clamp the colour to [0, 1] before scaling.
ORBIVANE_BLENDFUNC(blendhslhue);              // HSL (S.h, D.s, D.l)
ORBIVANE_BLENDFUNC(blendhslsaturation);       // HSL (D.h, S.s, D.l)
ORBIVANE_BLENDFUNC(blendhsladdsaturation);    // HSL (D.h, min(1, D.s + S.s), D.l)
ORBIVANE_BLENDFUNC(blendhslburnsaturation);   // HSL (D.h, max(0, D.s - (1 - S.s)), D.l)
ORBIVANE_BLENDFUNC(blendhslsubsaturation);    // HSL (D.h, max(0, D.s - S.s), D.l)
ORBIVANE_BLENDFUNC(blendhslavgsaturation);    // HSL (D.h, (D.s + S.s) / 2, D.l)
ORBIVANE_BLENDFUNC(blendhsllightness);        // HSL (D.h, D.s, S.l)
ORBIVANE_BLENDFUNC(blendhslavglightness);     // HSL (D.h, D.s, (D.l + S.l) / 2)
ORBIVANE_BLENDFUNC(blendhsvvalue);            // HSV (D.h, D.s, S.v)
ORBIVANE_BLENDFUNC(blendhsvdarken);           // HSV (D.h, D.s, min(D.v, S.v))
ORBIVANE_BLENDFUNC(blendhsvlighten);          // HSV (D.h, D.s, max(D.v, S.v))
ORBIVANE_BLENDFUNC(blendhsvavgvalue);         // HSV (D.h, D.s, (D.v + S.v) / 2)
ORBIVANE_BLENDFUNC(blendhcychroma);           // HCY (D.h, S.c, D.y)
ORBIVANE_BLENDFUNC(blendhslcolor);            // HSL (S.h, S.s, D.l)
ORBIVANE_BLENDFUNC(blendhcycolor);            // HCY (S.h, S.c, D.y)
ORBIVANE_BLENDFUNC(blendhslkeephue);          // HSL (D.h, S.s, S.l)
ORBIVANE_BLENDFUNC(blendhcykeephue);          // HCY (D.h, S.c, S.y)
ORBIVANE_BLENDFUNC(blendhslkeepsaturation);   // HSL (S.h, D.s, S.l)
ORBIVANE_BLENDFUNC(blendhcykeepchroma);       // HCY (S.h, D.c, S.y)
ORBIVANE_BLENDFUNC(blendhsladdlightness);     // HSL (D.h, D.s, min(1, D.l + S.l))
ORBIVANE_BLENDFUNC(blendhslburnlightness);    // HSL (D.h, D.s, max(0, D.l - (1 - S.l)))
ORBIVANE_BLENDFUNC(blendhslsublightness);     // HSL (D.h, D.s, max(0, D.l - S.l))
ORBIVANE_BLENDFUNC(blendcmykmy);              // CMYK (D.c, S.m, S.y, D.k)
ORBIVANE_BLENDFUNC(blendcmykcy);              // CMYK (S.c, D.m, S.y, D.k)
ORBIVANE_BLENDFUNC(blendcmykcm);              // CMYK (S.c, S.m, D.y, D.k)
ORBIVANE_BLENDFUNC(blendcmykk);               // CMYK (D.c, D.m, D.y, S.k)
ORBIVANE_BLENDFUNC(blendcmykmyk);             // CMYK (D.c, S.m, S.y, S.k)
ORBIVANE_BLENDFUNC(blendcmykcyk);             // CMYK (S.c, D.m, S.y, S.k)
ORBIVANE_BLENDFUNC(blendcmykcmk);             // CMYK (S.c, S.m, D.y, S.k)
ORBIVANE_BLENDFUNC(blendxyzx);                // XYZ (S.x, D.y, D.z)
ORBIVANE_BLENDFUNC(blendxyzy);                // XYZ (D.x, S.y, D.z)
ORBIVANE_BLENDFUNC(blendxyzz);                // XYZ (D.x, D.y, S.z)
ORBIVANE_BLENDFUNC(blendxyzxy);               // XYZ (S.x, S.y, D.z)
ORBIVANE_BLENDFUNC(blendxyzyz);               // XYZ (D.x, S.y, S.z)
ORBIVANE_BLENDFUNC(blendxyzxz);               // XYZ (S.x, D.y, S.z)
ORBIVANE_BLENDFUNC(blendxyzmultiply);         // XYZ S * D per component
ORBIVANE_BLENDFUNC(blendxyzadd);              // XYZ S + D per component
ORBIVANE_BLENDFUNC(blendxyzlinearburn);       // XYZ D - (1 - S) per component
ORBIVANE_BLENDFUNC(blendlabl);                // Lab (S.L, D.a, D.b)
ORBIVANE_BLENDFUNC(blendlaba);                // Lab (D.L, S.a, D.b)
ORBIVANE_BLENDFUNC(blendlabb);                // Lab (D.L, D.a, S.b)
ORBIVANE_BLENDFUNC(blendlabla);               // Lab (S.L, S.a, D.b)
ORBIVANE_BLENDFUNC(blendlabab);               // Lab (D.L, S.a, S.b)
ORBIVANE_BLENDFUNC(blendlablb);               // Lab (S.L, D.a, S.b)
ORBIVANE_BLENDFUNC(blendlabmix);              // Lab ((S.L + D.L) / 2, S.a + D.a, S.b + D.b)
ORBIVANE_BLENDFUNC(blendyiqy);                // YIQ (S.y, D.i, D.q)
ORBIVANE_BLENDFUNC(blendyiqaddy);             // YIQ (D.y + S.y, D.i, D.q)
ORBIVANE_BLENDFUNC(blendyiqsuby);             // YIQ (D.y - S.y, D.i, D.q)
ORBIVANE_BLENDFUNC(blendyiqmix);              // YIQ (S.y D.y, (S.i + D.i) / 2, (S.q + D.q) / 2)
ORBIVANE_BLENDFUNC(blendyiqi);                // YIQ (D.y, S.i, D.q)
ORBIVANE_BLENDFUNC(blendyiqq);                // YIQ (D.y, D.i, S.q)
ORBIVANE_BLENDFUNC(blendyiqqmultiply);        // multiply of (source, YIQ q)
ORBIVANE_BLENDFUNC(blendyiqaddi);             // YIQ (D.y, S.i + D.i, D.q)
ORBIVANE_BLENDFUNC(blendyiqaddq);             // YIQ (D.y, D.i, S.q + D.q)
ORBIVANE_BLENDFUNC(blendyiqyi);               // YIQ (S.y, S.i, D.q)
ORBIVANE_BLENDFUNC(blendyiqyq);               // YIQ (S.y, D.i, S.q)
ORBIVANE_BLENDFUNC(blendyiqiq);               // YIQ (D.y, S.i, S.q)
ORBIVANE_BLENDFUNC(blendyuvu);                // YUV (D.y, S.u, D.v)
ORBIVANE_BLENDFUNC(blendyuvv);                // YUV (D.y, D.u, S.v)
ORBIVANE_BLENDFUNC(blendyuvaddu);             // YUV (D.y, S.u + D.u, D.v)
ORBIVANE_BLENDFUNC(blendyuvaddv);             // YUV (D.y, D.u, S.v + D.v)
ORBIVANE_BLENDFUNC(blendyuvyu);               // YUV (S.y, S.u, D.v)
ORBIVANE_BLENDFUNC(blendyuvyv);               // YUV (S.y, D.u, S.v)
ORBIVANE_BLENDFUNC(blendyuvuv);               // YUV (D.y, S.u, S.v)
ORBIVANE_BLENDFUNC(blendyiqcross);            // YIQ (D.y, D.q + S.i, D.i + S.q)
ORBIVANE_BLENDFUNC(blendyuvcross);            // YUV (D.y, D.v + S.u, D.u + S.v)

// ---- the catalogue: bitwise modes ----------------------------------------------------------
ORBIVANE_BLENDFUNC(blendposterize);  // d with its k low bits cleared, k = trunc(s * 7/255)
ORBIVANE_BLENDFUNC(blendand);        // s & d
ORBIVANE_BLENDFUNC(blendor);         // s | d
ORBIVANE_BLENDFUNC(blendxor);        // s ^ d
ORBIVANE_BLENDFUNC(blendnand);       // (s & d) ^ 255
ORBIVANE_BLENDFUNC(blendnor);        // (s | d) ^ 255
ORBIVANE_BLENDFUNC(blendxnor);       // s ^ d ^ 255
#undef ORBIVANE_BLENDFUNC

}  // namespace orbivane
