#include "notepad_app.h"

#include <cstdio>

#include "font/font.h"
#include "input/keys.h"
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

bool Notepad::Open(const std::string& path, std::string* why) {
  const LoadedText file = LoadText(path);
  if (!file.error.empty()) {
    *why = file.error;
    return false;
  }
  RegisterEmbeddedFont();
  loadfont(u"incbin::vemofont.ift");  // the first font loaded becomes the default font
  path_ = path, eol_ = file.eol;
  name_ = FromUtf8(path.substr(path.rfind('/') + 1));
  SetWindowTitle(name_ + u" - notepad");
  if (!OpenGraphics(800, 600, 0, 60, 0)) {
    *why = "cannot open a window";
    return false;
  }
  field_ = textfield::Create(kMargin, kMargin, GraphicsWidth() - 2 * kMargin, 1 << 24,
                             nullptr);  // the whole text answers the mouse
  field_->text = std::move(file.text);
  field_->text.Mark();  // as saved
  field_->allowedchars = TypedCharacters(field_->allowedchars);
  savekey_ = Key::Create('S', Key::ctrl);
  return true;
}

bool Notepad::Frame() {
  Cls();
  field_->update();
  if (savekey_->get() == 1) {
    const std::string why = SaveText(path_, field_->text, eol_);
    if (why.empty()) field_->text.Mark();
    status_ = why.empty() ? u" - saved" : u" - not saved: " + FromUtf8(why);
  }
  const String title = (field_->text.AtMark() ? u"" : u"*") + name_ + u" - notepad" + status_;
  if (title != WindowTitle()) SetWindowTitle(title);
  ScrollToCursor(*field_);
  SetColor(255, 255, 255);
  field_->draw();
  return !CloseRequested();
}

int RunNotepad(const std::string& path) {
  Notepad pad;
  std::string why;
  if (!pad.Open(path, &why)) {
    std::fprintf(stderr, "notepad: %s\n", why.c_str());
    return 1;
  }
  RunFrames([&pad] { return pad.Frame(); });  // until the window is closed
  return 0;
}
