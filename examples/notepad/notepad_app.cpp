#include "notepad_app.h"

#include <cstdio>

#include "font/font.h"
#include "input/keys.h"
#include "input/modifiers.h"
#include "input/mouse.h"
#include "platform/graphics.h"
#include "textfile.h"
#include "widgets/textfield.h"

using namespace orbivane;

namespace {

constexpr int kMargin = 8;

// What the field may type: printable ASCII (its default) and the printable Latin-1 the font draws,
// except 255, which is its line break.
String TypedCharacters(const String& ascii) {
  String s = ascii;
  for (char16_t c = 160; c < 255; ++c) s.push_back(c);
  return s;
}

// Keeps the cursor's line inside the window by moving the field up or down (no scroll bar).
void ScrollToCursor(textfield& f) {
  const int line = f.getfont() ? f.getfont()->height() : 18;
  const int top = f.y + f.cursory;
  if (top < kMargin) f.y += kMargin - top;
  if (top + line > GraphicsHeight() - kMargin) f.y -= top + line - (GraphicsHeight() - kMargin);
}

}  // namespace

int RunNotepad(const std::string& path) {
  const LoadedText file = LoadText(path);
  if (!file.error.empty()) {
    std::fprintf(stderr, "notepad: %s\n", file.error.c_str());
    return 1;
  }
  RegisterEmbeddedFont();
  loadfont(u"incbin::vemofont.ift");  // the first font loaded becomes the default font
  const String name = FromUtf8(path.substr(path.rfind('/') + 1));
  SetWindowTitle(name + u" - notepad");
  if (!OpenGraphics(800, 600, 0, 60, 0)) {
    std::fprintf(stderr, "notepad: cannot open a window\n");
    return 1;
  }

  Ref<textfield> field = textfield::Create(kMargin, kMargin, GraphicsWidth() - 2 * kMargin,
                                           1 << 24, nullptr);  // the whole text answers the mouse
  field->text = file.text;
  field->allowedchars = TypedCharacters(field->allowedchars);
  Ref<Key> savekey = Key::Create(83, Key::ctrl);  // Ctrl+S
  String saved = file.text, status;

  for (;;) {
    Cls();
    updatemodifiers();
    mouseupdate();
    field->update();
    if (savekey->get() == 1) {
      const std::string why = SaveText(path, field->text, file.eol);
      if (why.empty()) saved = field->text;
      status = why.empty() ? u" - saved" : u" - not saved: " + FromUtf8(why);
    }
    const String title = (field->text != saved ? u"*" : u"") + name + u" - notepad" + status;
    if (title != WindowTitle()) SetWindowTitle(title);
    ScrollToCursor(*field);
    SetColor(255, 255, 255);
    field->draw();
    Flip(-1);
    if (CloseRequested()) return 0;
  }
}
