// A text field on the headless backend driven by an arbitrary script of frames: keys pressed and
// released (editing keys, modifiers, Escape), typed characters of any code, mouse moves, clicks,
// drags and the wheel, focus changes and clock steps of any size, with an arbitrary box, margins,
// line limit, alignment, undo capacity, fonts and starting text. After every update and every
// draw the cursor and the anchor lie inside the text, the layout describes it, the undo count is
// the history's length within the capacity, and an undo followed by a redo loses nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "font/font.h"
#include "fuzz/fuzz_check.h"
#include "input/modifiers.h"
#include "input/mouse.h"
#include "platform/graphics.h"
#include "backends/headless/headless.h"
#include "widgets/textfield.h"

using namespace orbivane;
using orbivane::fuzz::Int;

namespace {

// Beyond this the script stops: copy and paste can double the text every few frames.
constexpr std::size_t kMaxText = 20000;
constexpr int kMaxFrames = 400;

// The keys the field and the prompt react to, the modifiers, and a few that mean nothing here.
constexpr int kKeys[] = {8,  13, 35, 36, 37, 38, 39, 40, 46, 160, 161, 162, 163, 164, 165,
                         65, 67, 86, 88, 89, 90, 27, 32, 9,  20,  255};

Ref<Font> CellFont(FuzzedDataProvider& in) {
  auto f = std::make_shared<Font>();
  const int cw = in.ConsumeIntegralInRange(1, 8), ch = in.ConsumeIntegralInRange(1, 12);
  // Blank cells of each size, made once: cutting 256 frames costs more than a short script.
  static std::map<std::pair<int, int>, Ref<Image>> cells;
  Ref<Image>& image = cells[{cw, ch}];
  if (!image) image = LoadAnimImage(CreatePixmap(16 * cw, 16 * ch, PixelFormat::RGBA8888), cw, ch, 0, 256, 0);
  f->image = image;
  f->charw.assign(256, in.ConsumeIntegralInRange(0, 9));
  if (in.ConsumeBool())
    for (int k = in.ConsumeIntegralInRange(1, 6); k > 0; --k)
      f->charw[in.ConsumeIntegral<uint8_t>()] = in.ConsumeIntegralInRange(-4, 40);
  f->charh = ch;
  f->maxw = cw;
  f->hspacing = in.ConsumeIntegralInRange(-1, 2);
  f->vspacing = in.ConsumeIntegralInRange(-3, 4);
  return f;
}

struct Checker {
  textfield& tf;
  int32_t cap;

  void Positions(const char* when) const {
    const int32_t len = int32_t(tf.text.size());
    FUZZ_CHECK(tf.pos >= 0 && tf.pos <= len, when);
    FUZZ_CHECK(tf.shiftpos >= -1 && tf.shiftpos <= len, when);
    FUZZ_CHECK(tf.numundo == tf.undobuffer.Count(), "numundo is the history's length");
    FUZZ_CHECK(tf.numundo <= std::max(0, cap), "the history stays within its capacity");
  }
  void Layout() const {
    FUZZ_CHECK(tf.lines && tf.lines->Count() >= 1, "a drawn field has at least one line");
    const int32_t n = tf.lines->Count();
    FUZZ_CHECK(tf.cursorline >= 0 && tf.cursorline < n, "the cursor is on a line");
    FUZZ_CHECK(tf.shiftline >= 0 && tf.shiftline < n, "the anchor is on a line");
    if (!tf.allownewline) FUZZ_CHECK(n == 1, "a single-line field has one line");
  }
  // Undo then redo puts back the text, cursor, anchor and history length.
  void UndoRedo() const {
    const String text = tf.text;
    const int32_t pos = tf.pos, shiftpos = tf.shiftpos, numundo = tf.numundo;
    if (tf.undo() == 0) return;
    FUZZ_CHECK(tf.redo() == 1, "what was undone can be redone");
    FUZZ_CHECK(tf.text == text && tf.pos == pos && tf.shiftpos == shiftpos, "undo and redo lose nothing");
    FUZZ_CHECK(tf.numundo == numundo, "undo and redo keep the history's length");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  HeadlessBackend& h = InstallHeadless();
  h.clock = in.ConsumeBool() ? in.ConsumeIntegral<int32_t>() : 5000;
  ResetModifiers();
  ResetMouse();
  ResetTextFieldModule();
  ResetFontModule();
  setfont(CellFont(in));

  Ref<textfield> tf = textfield::Create(Int(in, -20, 200), Int(in, -20, 200), Int(in, -5, 300),
                                        Int(in, -5, 200), in.ConsumeBool() ? CellFont(in) : nullptr);
  tf->xmargin = in.ConsumeIntegralInRange(-4, 8);
  tf->ymargin = in.ConsumeIntegralInRange(-4, 8);
  tf->linelimit = in.ConsumeIntegralInRange(-1, 4);
  tf->allownewline = in.ConsumeIntegralInRange(0, 1);
  tf->allowmouse = in.ConsumeIntegralInRange(0, 1);
  tf->align = in.ConsumeIntegralInRange(-1, 3);
  tf->cursorblink = in.ConsumeIntegralInRange(0, 1);
  tf->cursorblinkperiod = Int(in, -10, 2000);
  tf->maxundobuffersize = in.ConsumeBool() ? 64 : in.ConsumeIntegralInRange(-2, 6);
  tf->text = fuzz::Text(in, 60);
  tf->pos = in.ConsumeIntegralInRange<int32_t>(0, int32_t(tf->text.size()));
  if (in.ConsumeBool()) tf->allowedchars += fuzz::Text(in, 4);  // codes the default set leaves out
  Checker check{*tf, tf->maxundobuffersize};

  for (int frames = 0; frames < kMaxFrames && in.remaining_bytes() > 0;) {
    switch (in.ConsumeIntegralInRange(0, 11)) {
      case 0:
      case 1: {
        const int key = kKeys[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)];
        h.SetKey(key, in.ConsumeBool());
        break;
      }
      case 2: h.Type(String(1, fuzz::Char(in))); break;
      case 3: h.SetMouse(in.ConsumeIntegralInRange(-30, 350), in.ConsumeIntegralInRange(-30, 250)); break;
      case 4: h.SetButton(in.ConsumeIntegralInRange(1, 3), in.ConsumeBool()); break;
      case 5: h.Wheel(in.ConsumeIntegralInRange(-3, 3)); break;
      case 6: h.ChangeFocus(); break;
      case 7: {  // the clock wraps around in 32 bits like the real one
        const int32_t step = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 1200) : in.ConsumeIntegral<int32_t>();
        h.clock = int32_t(uint32_t(h.clock) + uint32_t(step));
        break;
      }
      case 8: check.UndoRedo(); break;
      default: {  // one frame of the prompt's loop
        SampleInput();  // the frame's input, as the platform takes it before a frame step
        Cls();
        tf->update();
        check.Positions("update keeps the cursor and the anchor in the text");
        tf->draw();
        check.Positions("draw keeps the cursor and the anchor in the text");
        check.Layout();
        Flip(0);
        ++frames;
        if (tf->text.size() > kMaxText) return 0;
        break;
      }
    }
  }
  return 0;
}
