// The OpenGL renderer's pixels, read back from the real window through Xlib. Needs a display
// (CTest runs it under its own Xvfb through run_in_xvfb.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>
#include <string>

#include "font/font.h"
#include "platform/graphics.h"
#include "backends/sdl/sdl_backend.h"
#include "tools/face.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orbivane {
namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};

// Finds a window by its title below the root (SDL's window is a direct child: no window manager).
Window FindWindow(Display* d, const char* title) {
  Window root = DefaultRootWindow(d), parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) && name) {
      if (std::strcmp(name, title) == 0) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

class Render : public ::testing::Test {
 protected:
  static constexpr int kW = 96, kH = 64;

  void SetUp() override { Open(1); }

  // A window of kW x kH logical pixels at a drawing scale (the one before is closed).
  void Open(int scale) {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    std::string why;
    auto backend = MakeSdlBackend(&why);
    ASSERT_TRUE(backend) << why;
    SetBackend(std::move(backend));
    SetGraphicsScale(scale);
    SetWindowTitle(u"render test");
    ASSERT_TRUE(OpenGraphics(kW, kH, 0, 60, 0));
    real_w_ = kW * scale;
    real_h_ = kH * scale;
    display_ = XOpenDisplay(nullptr);
    ASSERT_TRUE(display_);
    window_ = FindWindow(display_, "render test");
    ASSERT_TRUE(window_);
  }

  void TearDown() override {
    if (display_) XCloseDisplay(display_);
    SetBackend(nullptr);
  }

  // Presents the pending frame and reads the whole window back once its marker pixel, the logical
  // screen's bottom right one, shows the marker colour (the server may lag a moment behind the swap).
  void PresentAndRead() {
    const int s = GraphicsScale(), mx = GraphicsWidth() - 1, my = GraphicsHeight() - 1;
    ClearClip();
    SetDrawBlend(DrawBlend::Masked);
    SetAlpha(1);
    SetColor(1, 2, 3);
    DrawRect(mx, my, 1, 1);
    Flip(0);
    for (int tries = 0; tries < 100; ++tries) {
      if (image_) XDestroyImage(image_);
      image_ = XGetImage(display_, window_, 0, 0, real_w_, real_h_, AllPlanes, ZPixmap);
      if (image_ && At(mx * s, my * s) == Rgb{1, 2, 3}) return;
      usleep(20000);
    }
    FAIL() << "the frame never reached the window";
  }

  Rgb At(int x, int y) const {
    const unsigned long p = XGetPixel(image_, x, y);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
  }

  // How many pixels of the box [x0, x1) x [y0, y1) have exactly colour c.
  int Count(int x0, int y0, int x1, int y1, Rgb c) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) == c;
    return n;
  }

  ~Render() override {
    if (image_) XDestroyImage(image_);
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  XImage* image_ = nullptr;
  int real_w_ = kW, real_h_ = kH;  // the window, in window pixels
};

// A scene of every kind of drawing, lines and ovals at odd positions, glyph-like image pixels.
void DrawScene() {
  Ref<Pixmap> p = CreatePixmap(3, 2, PixelFormat::RGBA8888);
  const uint32_t px[6] = {0xFFFF0000, 0x00000000, 0xFF00FF00, 0xFFFFFFFF, 0xFF0000FF, 0x80FFFF00};
  for (int i = 0; i < 6; ++i) WritePixel(p, i % 3, i / 3, px[i]);
  Ref<Image> img = LoadAnimImage(p, 3, 2, 0, 1, 0);
  Cls();
  SetColor(0, 10, 60);
  DrawRect(0, 0, 45, 23);
  SetColor(220, 20, 30);
  DrawOval(50.3f, 5.7f, 33, 33);
  SetColor(255, 255, 255);
  DrawLine(3, 40, 40, 61, 1);
  SetLineWidth(3);
  DrawLine(60, 50, 90, 44, 0);
  SetLineWidth(1);
  DrawImage(img, 7, 9);
  DrawImage(img, 31.5f, 30.25f);
}

// At scale 2 and 3 the window shows the frame of scale 1, every pixel as a block of scale x scale.
TEST_F(Render, AScaledFrameIsTheLogicalFrameInBlocks) {
  DrawScene();
  PresentAndRead();
  std::vector<Rgb> logical;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) logical.push_back(At(x, y));
  ASSERT_GT(std::count(logical.begin(), logical.end(), kWhite), 20);

  for (int scale : {2, 3}) {
    Open(scale);
    DrawScene();
    PresentAndRead();
    int wrong = 0;
    for (int y = 0; y < kH * scale; ++y)
      for (int x = 0; x < kW * scale; ++x) wrong += At(x, y) != logical[(y / scale) * kW + x / scale];
    EXPECT_EQ(wrong, 0) << "window pixels unlike their logical pixel at scale " << scale;
  }
}

// A scale set on an open window: the logical screen is what fits, the rest stays black.
TEST_F(Render, AScaleThatDoesNotDivideTheWindowLeavesABlackStrip) {
  SetGraphicsScale(3);  // 96 x 64 window pixels: 32 x 21 logical ones and one row to spare
  ASSERT_EQ(GraphicsWidth(), 32);
  ASSERT_EQ(GraphicsHeight(), 21);
  Cls();
  SetColor(255, 255, 255);
  DrawRect(0, 0, 32, 21);
  PresentAndRead();
  EXPECT_EQ(Count(0, 0, kW, 63, kWhite), kW * 63 - 9) << "all but the marker's block";
  EXPECT_EQ(Count(0, 63, kW, kH, kBlack), kW) << "the row to spare";
}

TEST_F(Render, ShapesCoverExactlyTheirPixels) {
  Cls();
  SetColor(200, 100, 50);
  DrawRect(2, 3, 5, 4);             // x 2..6, y 3..6
  DrawLine(10, 2, 20, 2, 1);        // x 10..20 on row 2
  DrawLine(10, 5, 20, 5, 0);        // x 10..19 on row 5
  DrawLine(30, 2, 30, 12, 1);       // column 30, y 2..12
  SetLineWidth(3);
  DrawLine(40, 10, 50, 10, 0);      // rows 9..11, x 40..49
  DrawOval(60, 20, 20, 10);         // ellipse in x 60..79, y 20..29
  PresentAndRead();

  const Rgb c{200, 100, 50};
  EXPECT_EQ(Count(0, 0, 9, 9, c), 5 * 4) << "rect";
  EXPECT_EQ(At(2, 3), c) << "rect, top left";
  EXPECT_EQ(At(6, 6), c) << "rect, bottom right";
  EXPECT_EQ(Count(8, 2, 23, 3, c), 11) << "line with last pixel";
  EXPECT_EQ(At(20, 2), c) << "line with last pixel, its end";
  EXPECT_EQ(Count(8, 5, 23, 6, c), 10) << "line without last pixel";
  EXPECT_EQ(At(20, 5), kBlack) << "line without last pixel, its end";
  EXPECT_EQ(Count(30, 0, 31, 16, c), 11) << "vertical line";
  EXPECT_EQ(Count(29, 0, 30, 16, c) + Count(31, 0, 32, 16, c), 0) << "vertical line is one pixel wide";
  EXPECT_EQ(Count(38, 7, 53, 14, c), 3 * 10) << "line of width 3";
  EXPECT_EQ(At(70, 25), c) << "oval centre";
  EXPECT_EQ(At(60, 25), c) << "oval left end";
  EXPECT_EQ(At(79, 25), c) << "oval right end";
  for (auto [x, y] : {std::pair{60, 20}, {79, 20}, {60, 29}, {79, 29}})
    EXPECT_EQ(At(x, y), kBlack) << "oval box corner " << x << "," << y;
  EXPECT_EQ(Count(58, 18, 82, 32, c), Count(60, 20, 80, 30, c)) << "oval stays in its box";
}

TEST_F(Render, AlphaAtLeastHalfIsDrawnOpaqueElseNothing) {
  // Image pixels of alpha 255, 128, 127, 0 (white and red) drawn at current alpha 1 and 0.5.
  Ref<Pixmap> p = CreatePixmap(4, 1, PixelFormat::RGBA8888);
  WritePixel(p, 0, 0, 0xFFFFFFFF);
  WritePixel(p, 1, 0, 0x80FF0000);
  WritePixel(p, 2, 0, 0x7FFFFFFF);
  WritePixel(p, 3, 0, 0x00FFFFFF);
  Ref<Image> img = LoadAnimImage(p, 4, 1, 0, 1, 0);
  ASSERT_TRUE(img);

  Cls();
  SetColor(255, 255, 255);
  DrawImage(img, 2, 2);
  SetAlpha(0.5f);
  DrawImage(img, 2, 4);
  DrawRect(10, 2, 2, 2);  // alpha 0.5: drawn, opaque
  SetAlpha(0.49f);
  DrawRect(14, 2, 2, 2);  // below 0.5: not drawn
  SetAlpha(1);
  SetColor(0, 255, 0);
  DrawImage(img, 2, 6);   // colour times image colour
  PresentAndRead();

  const Rgb red{255, 0, 0}, green{0, 255, 0};
  struct Case {
    const char* note;
    int x, y;
    Rgb want;
  } cases[] = {
      {"alpha 255", 2, 2, kWhite},       {"alpha 128", 3, 2, red},
      {"alpha 127", 4, 2, kBlack},       {"alpha 0", 5, 2, kBlack},
      {"alpha 255 x 0.5", 2, 4, kWhite}, {"alpha 128 x 0.5", 3, 4, kBlack},
      {"rect at 0.5", 10, 2, kWhite},    {"rect at 0.49", 14, 2, kBlack},
      {"green x white", 2, 6, green},    {"green x red", 3, 6, kBlack},
  };
  for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), c.want) << c.note;
}

TEST_F(Render, ImagesDrawTheirOwnFrameAndSwitchTextures) {
  // Two images alternating (a texture change per draw) and a frame cut from the middle of a sheet.
  Ref<Pixmap> sheet = CreatePixmap(6, 2, PixelFormat::RGBA8888);
  const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int f = 0; f < 3; ++f)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) WritePixel(sheet, f * 2 + x, y, colours[f]);
  Ref<Image> frames = LoadAnimImage(sheet, 2, 2, 0, 3, 0);
  Ref<Pixmap> one = CreatePixmap(1, 1, PixelFormat::BGR888);
  WritePixel(one, 0, 0, 0xFF808080);
  Ref<Image> grey = LoadAnimImage(one, 1, 1, 0, 1, 0);

  Cls();
  for (int i = 0; i < 3; ++i) {
    DrawImage(frames, 4 + i * 6, 4, i);
    DrawImage(grey, 4 + i * 6 + 3, 4);
  }
  PresentAndRead();

  const Rgb want[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Count(4 + i * 6, 4, 6 + i * 6, 6, want[i]), 4) << "frame " << i;
    EXPECT_EQ(At(4 + i * 6 + 3, 4), (Rgb{128, 128, 128})) << "grey after frame " << i;
    EXPECT_EQ(At(4 + i * 6 + 2, 4), kBlack) << "nothing between, frame " << i;
  }
}

// A frame is drawn anew only when it differs from the one before; each still shows its own pixels.
// An image made in place of one let go (its texture may get the same number) shows its own colour;
// a frame shown twice shows the same both times; a frame after a different one shows itself.
TEST_F(Render, EveryFrameShowsItsOwnPixelsWhenFramesRepeat) {
  const auto square = [](uint32_t argb) {
    Ref<Pixmap> p = CreatePixmap(2, 2, PixelFormat::RGBA8888);
    for (int i = 0; i < 4; ++i) WritePixel(p, i % 2, i / 2, argb);
    return LoadAnimImage(p, 2, 2, 0, 1, 0);
  };
  // Draws the square at (10, 10) and waits (the server may lag behind the swap) for the window
  // to show want there; gives what it shows in the end.
  const auto show = [&](const Ref<Image>& img, Rgb want) {
    Cls();
    SetColor(255, 255, 255);
    DrawImage(img, 10, 10);
    PresentAndRead();
    for (int tries = 0; tries < 50 && At(10, 10) != want; ++tries) {
      usleep(20000);
      XDestroyImage(image_);
      image_ = XGetImage(display_, window_, 0, 0, real_w_, real_h_, AllPlanes, ZPixmap);
    }
    return At(10, 10);
  };
  const Rgb red{255, 0, 0}, green{0, 255, 0};
  Ref<Image> first = square(0xFFFF0000);
  EXPECT_EQ(show(first, red), red);
  EXPECT_EQ(show(first, red), red);
  first.reset();
  Flip(0);  // the list that held the red square is let go, and its texture with it
  EXPECT_EQ(show(square(0xFF00FF00), green), green);
  Ref<Image> second = square(0xFF00FF00);
  EXPECT_EQ(show(second, green), green);
  EXPECT_EQ(show(square(0xFFFF0000), red), red);
  EXPECT_EQ(show(second, green), green);
}

// Whether two colours are within one step on every channel (GL may round a blend either way).
bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

// With the alpha blend, a pixel is mixed over what is there by its alpha (image alpha x current
// alpha): SetAlpha(0.2) draws a fifth of the colour, half an image pixel's alpha half its colour.
// The masked rule stays the default, and both blends in one frame keep their own rule. At a drawing
// scale the same pixels come out, larger.
TEST_F(Render, AlphaBlendingMixesByAlphaAndMaskedStaysTheDefault) {
  Ref<Pixmap> p = CreatePixmap(3, 1, PixelFormat::RGBA8888);
  WritePixel(p, 0, 0, 0xFFFF0000);
  WritePixel(p, 1, 0, 0x80FF0000);
  WritePixel(p, 2, 0, 0x00FF0000);
  Ref<Image> img = LoadAnimImage(p, 3, 1, 0, 1, 0);
  for (int scale : {1, 2}) {
    if (scale != 1) Open(scale);
    EXPECT_EQ(GetDrawBlend(), DrawBlend::Masked);
    Cls();
    SetColor(100, 100, 100);
    DrawRect(0, 0, 40, 20);  // a grey ground
    SetColor(255, 255, 255);
    SetAlpha(0.2f);
    DrawRect(2, 2, 4, 4);      // masked: below 0.5, nothing
    SetDrawBlend(DrawBlend::Alpha);
    DrawRect(8, 2, 4, 4);      // a fifth of white over grey
    SetAlpha(1);
    DrawImage(img, 14, 2);     // red at alpha 255, 128 and 0
    SetAlpha(0.5f);
    DrawImage(img, 14, 4);     // and the same at half the alpha
    SetDrawBlend(DrawBlend::Masked);
    SetAlpha(1);
    DrawImage(img, 14, 6);     // masked again: 255 and 128 opaque, 0 not drawn
    PresentAndRead();
    struct Case {
      const char* note;
      int x, y;
      Rgb want;
    } cases[] = {
        {"masked at 0.2", 2, 2, {100, 100, 100}},
        {"white at 0.2 over grey", 8, 2, {131, 131, 131}},
        {"red at 255", 14, 2, {255, 0, 0}},
        {"red at 128", 15, 2, {178, 50, 50}},
        {"red at 0", 16, 2, {100, 100, 100}},
        {"red at 255 x 0.5", 14, 4, {178, 50, 50}},
        {"red at 128 x 0.5", 15, 4, {139, 75, 75}},
        {"masked red at 128", 15, 6, {255, 0, 0}},
        {"masked red at 0", 16, 6, {100, 100, 100}},
    };
    for (const Case& c : cases)
      EXPECT_TRUE(Near(At(c.x * scale, c.y * scale), c.want))
          << c.note << " at scale " << scale << ": " << At(c.x * scale, c.y * scale) << ", not " << c.want;
  }
}

// A clip rectangle keeps every kind of drawing inside it; set again it replaces the one before,
// cleared it lets drawing reach everywhere, and Cls clears the whole screen whatever the clip.
TEST_F(Render, AClipRectangleKeepsDrawingInsideIt) {
  for (int scale : {1, 2}) {
    if (scale != 1) Open(scale);
    Cls();
    SetColor(255, 255, 255);
    SetClip(10, 5, 20, 12);
    DrawRect(0, 0, kW, kH);
    SetClip(-5, 40, 12, 100);  // partly off the screen
    DrawOval(-20, 30, 60, 40);
    SetClip(50, 50, 0, 10);    // empty: draws nothing
    DrawRect(40, 40, 30, 20);
    ClearClip();
    SetColor(0, 255, 0);
    DrawLine(60, 10, 80, 10, 1);
    PresentAndRead();
    const int s = scale;
    EXPECT_EQ(Count(0, 0, 40 * s, 30 * s, kWhite), 20 * 12 * s * s) << "the rect, only in its clip, scale " << s;
    EXPECT_EQ(At(10 * s, 5 * s), kWhite);
    EXPECT_EQ(At(29 * s, 16 * s), kWhite);
    EXPECT_EQ(At(9 * s, 5 * s), kBlack);
    EXPECT_EQ(At(30 * s, 16 * s), kBlack);
    EXPECT_EQ(At(10 * s, 17 * s), kBlack);
    EXPECT_GT(Count(0, 40 * s, 7 * s, kH * s, kWhite), 0) << "the oval inside its clip, scale " << s;
    EXPECT_EQ(Count(7 * s, 30 * s, 45 * s, kH * s, kWhite), 0) << "the oval beyond its clip, scale " << s;
    EXPECT_EQ(Count(40 * s, 40 * s, 70 * s, 60 * s, kWhite), 0) << "an empty clip, scale " << s;
    EXPECT_EQ(Count(60 * s, 10 * s, 81 * s, 11 * s, Rgb{0, 255, 0}), 21 * s * s) << "no clip, scale " << s;

    SetClip(0, 0, 1, 1);
    Cls();
    PresentAndRead();
    EXPECT_EQ(Count(0, 0, 40 * s, 30 * s, kBlack), 40 * 30 * s * s) << "Cls clears everything, scale " << s;
    ClearClip();
  }
}

// Text of a font built anti-aliased from a TrueType face: drawn with the alpha blend its edges are
// smooth, many shades between the text's colour and the ground; masked, it has two colours only.
TEST_F(Render, AntiAliasedTextIsSmoothWithAlphaBlending) {
  std::ifstream in(ORBIVANE_FACES_DIR "/latin.ttf", std::ios::binary);
  const std::string face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(face.empty());
  FaceOptions o;
  o.size = 16;
  Ref<Font> font = FontFromFace(face, o);
  ASSERT_TRUE(font);
  auto shades = [&](DrawBlend blend) {
    Cls();
    SetColor(255, 255, 255);
    SetDrawBlend(blend);
    font->Draw(u"Round oval", 2, 2, Font::LALIGN, std::nullopt, 1, 1);
    SetDrawBlend(DrawBlend::Masked);
    PresentAndRead();
    std::set<int> seen;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < kW; ++x) {
        const Rgb c = At(x, y);
        if (c.r == c.g && c.g == c.b) seen.insert(c.r);
        else ADD_FAILURE() << "a white text on black has a colour at " << x << "," << y << ": " << c;
      }
    return seen;
  };
  const std::set<int> smooth = shades(DrawBlend::Alpha);
  EXPECT_TRUE(smooth.count(0) && smooth.count(255));
  EXPECT_GE(smooth.size(), 20u) << "shades of grey at the edges";
  EXPECT_EQ(shades(DrawBlend::Masked), (std::set<int>{0, 255})) << "masked: text and ground only";
}

}  // namespace
}  // namespace orbivane
