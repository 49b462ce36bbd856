// A text field on the headless backend with a small fixed-width font, and a scripted keyboard and
// mouse that run one frame per step (sample the input, update, draw), as the seed prompt does.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "font/font.h"
#include "input/modifiers.h"
#include "input/mouse.h"
#include "backends/headless/headless.h"
#include "widgets/textfield.h"

namespace orbivane::testing {

constexpr int kShift = 160, kCtrl = 162;
constexpr int kBack = 8, kEnter = 13, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
              kDown = 40, kDelete = 46;
constexpr char16_t kBreak = 255;

// Blank glyph cells; every character w pixels wide.
inline Ref<Font> MakeCellFont(int32_t w = 6, int32_t charh = 10, int32_t vspacing = 2) {
  auto f = std::make_shared<Font>();
  f->image = LoadAnimImage(CreatePixmap(16 * 4, 16 * 10, PixelFormat::RGBA8888), 4, 10, 0, 256, 0);
  f->charw.assign(256, w);
  f->charh = charh;
  f->maxw = w;
  f->vspacing = vspacing;
  return f;
}

class TextFieldTest : public ::testing::Test {
 public:
  void SetUp() override {
    h = &InstallHeadless();
    h->clock = 5000;
    ResetModifiers();
    ResetMouse();
    ResetTextFieldModule();
    ResetFontModule();
    font = MakeCellFont();
    setfont(font);
    // Text area at (10, 20); 16 characters of 6 px fit in a line of 100; rows are 12 px apart.
    tf = textfield::Create(10, 20, 100, 60, nullptr);
  }

  // One frame of the prompt's loop.
  void Frame() {
    SampleInput();  // as the platform does before a frame step
    Cls();
    tf->update();
    tf->draw();
    h->clock += 16;
  }
  // Types the text, one character a frame.
  void Type(const String& s) {
    for (char16_t c : s) {
      h->Type(String(1, c));
      Frame();
    }
  }
  // Presses and releases a key with the modifiers held, a frame for each.
  void Press(int code, std::initializer_list<int> mods = {}) {
    for (int m : mods) h->SetKey(m, true);
    h->SetKey(code, true);
    Frame();
    h->SetKey(code, false);
    for (int m : mods) h->SetKey(m, false);
    Frame();
  }
  void Ctrl(char letter) { Press(letter, {kCtrl}); }
  // A left click at (mx, my) seen by one frame, released in the next.
  void Click(int mx, int my) {
    h->SetMouse(mx, my);
    h->SetButton(1, true);
    Frame();
    h->SetButton(1, false);
    Frame();
  }
  // Screen point of text column col on row row.
  int ColX(int col) const { return 10 + col * 6 + 1; }
  int RowY(int row) const { return 20 + row * 12 + 5; }

  void SetText(const String& s, int32_t pos) {
    tf->text = s;
    tf->pos = pos;
  }

  HeadlessBackend* h = nullptr;
  Ref<Font> font;
  Ref<textfield> tf;
};

}  // namespace orbivane::testing
