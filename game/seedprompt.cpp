// The seed prompt: the first screen of every game.
#include "font/font.h"
#include "game/program.h"
#include "geometry/geometry.h"
#include "input/modifiers.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "widgets/textfield.h"

namespace orbivane {

String askseed(const String& text) {
  const int32_t W = GraphicsWidth(), H = GraphicsHeight();
  Ref<textfield> field = textfield::Create(W / 2 - 60, H / 2 + 10, 120, 40, nullptr);
  field->allowmouse = 0;  // the mouse state is not even sampled on this screen
  field->linelimit = 1;   // one line: Enter never inserts a line break
  field->text = text;
  field->pos = static_cast<int32_t>(text.size());
  // NOTE: the caption uses the font loaded at start-up; without one (start-up skipped), the
  // default font, and without either no caption.
  Ref<Font> font = program().font ? program().font : fontmodule().defaultfont;

  for (;;) {
    Cls();
    const int32_t framestart = ClockMillis();
    updatemodifiers();
    SetColor(0, 10, 60);
    DrawRect(static_cast<float>(field->x - 1), static_cast<float>(field->y - 1),
             static_cast<float>(field->w + 2), 20);
    SetColor(255, 255, 255);
    if (font) {
      font->Draw(u"Enter seed, leave blank for random:", 0, H / 2 - 10, Font::CENTER,
                 Vector::Create(W, 0, 0), 1, 0, nullptr);
    }
    field->update();
    field->draw();
    // NOTE: the field takes one typed character per frame, so characters typed just before Enter
    // may still be waiting; Enter waits for them (one frame each) rather than leaving them to
    // turn up in the next game's prompt.
    if (KeyDown(13) && CurrentInput().chars.empty()) return field->text;
    Flip(-1);
    const int32_t d =
        static_cast<int32_t>(static_cast<uint32_t>(ClockMillis()) - static_cast<uint32_t>(framestart));
    if (d < 30) SleepMillis(30 - d);
    if (CloseRequested()) EndProgram();
  }
}

}  // namespace orbivane
