// hello-text: a window showing a paragraph in the embedded font, wrapped to the window's width and
// centred; closing the window ends the program. Shows the SDL backend, the frame loop as a step that
// RunFrames runs and paces (clear, draw, say whether to go on), word wrapping (wraptext) and
// Font::Draw centring a line in a box.
#include <cstdio>
#include <string>
#include <vector>

#include "backends/sdl/sdl_backend.h"
#include "font/font.h"
#include "font/wrap.h"
#include "platform/graphics.h"

using namespace orbivane;

namespace {

const String kText =
    u"Hello from the Orbivane 2D library. This paragraph is drawn with the bitmap font embedded in "
    u"the library, wrapped at word boundaries to the width of the window, with every line centred. "
    u"Close the window to end the program.";

}  // namespace

int main() {
  std::string why;
  std::unique_ptr<Backend> backend = MakeSdlBackend(&why);
  if (!backend) {
    std::fprintf(stderr, "hello-text: %s\n", why.c_str());
    return 1;
  }
  SetBackend(std::move(backend));

  RegisterEmbeddedFont();
  Ref<Font> font = loadfont(u"incbin::vemofont.ift");
  SetWindowTitle(u"hello-text");
  if (!font || !OpenGraphics(640, 360, 0, 60, 0)) {
    std::fprintf(stderr, "hello-text: cannot open a 640 x 360 window\n");
    return 1;
  }

  // Wrapped to the window less a margin on either side. Font::Draw would wrap too, but it aligns
  // every line by the widest line drawn so far (the paragraph is centred as a block); to centre each
  // line on its own, wrap first and draw the lines one by one, without the space they broke at.
  const int margin = 32;
  const Vector box = Vector::Create(GraphicsWidth() - 2 * margin, 0, 0);
  std::vector<String> lines;
  for (String line : wraptext(kText, box.x, fontcharwidth)) {
    while (!line.empty() && line.back() == u' ') line.pop_back();
    lines.push_back(line);
  }
  const int top = (GraphicsHeight() - static_cast<int>(lines.size()) * font->height()) / 2;

  // One frame: clear, draw, and go on until the window is closed. RunFrames shows each frame and
  // paces the loop; it returns when the step answers false.
  RunFrames([&] {
    Cls();
    SetColor(255, 255, 255);
    for (std::size_t i = 0; i < lines.size(); ++i)
      font->Draw(lines[i], margin, top + static_cast<int>(i) * font->height(), Font::CENTER, box);
    return !CloseRequested();
  });
  SetBackend(nullptr);  // the window goes before the program ends
  return 0;
}
