// page-layout: the single-pass layout (Font::DrawOld). Cuts a text into pages of a fixed size:
// laid out with a height limit, DrawOld says how many characters fit on a page; the cut moves back
// to a word's start where the page would end inside a word; laid out again with that many as its
// character limit, it draws exactly the page. Prints each page's characters and draws the pages
// side by side. No window.
//
//   page-layout [OUT.png]        (default: page-layout.png)
#include <cstdio>
#include <string>
#include <vector>

#include "font/font.h"
#include "image/pixmap.h"
#include "pages.h"

using namespace orbivane;

namespace {

constexpr uint32_t kBackground = 0xFF1D2433, kPaper = 0xFFF4F1E8, kInk = 0xFF20242C;

bool Breakable(char16_t c) { return c == u' ' || c == u'-' || c == u'\n'; }

// How many characters of text make the next page.
int NextPage(Font& font, const String& text) {
  // draw 0: lay out only. The box: wrapping width, height limit, no character limit.
  const Vector fit = font.DrawOld(text, 0, 0, Font::LALIGN, Vector::Create(pages::kPageW, pages::kPageH, 0), 0, 1);
  const int size = static_cast<int>(text.size());
  int cut = fit.z;
  // A page that would end inside a word ends before it instead, unless the word fills the page.
  while (cut > 0 && cut < size && !Breakable(text[cut - 1]) && !Breakable(text[cut])) --cut;
  return cut > 0 ? cut : fit.z;
}

struct Page {
  int start;    // where it starts in the text
  String text;  // its characters
};

std::vector<Page> Paginate(Font& font, const String& text) {
  std::vector<Page> out;
  const int size = static_cast<int>(text.size());
  for (int at = 0; at < size;) {
    const int n = NextPage(font, text.substr(at));
    if (n <= 0) break;  // a page too low for one line: nothing more fits anywhere
    out.push_back({at, text.substr(at, n)});
    at += n;
    // The spaces and line ends where one page gives way to the next belong to neither.
    while (at < size && (text[at] == u' ' || text[at] == u'\n')) ++at;
  }
  return out;
}

void Fill(const Ref<Pixmap>& p, int x0, int y0, int w, int h, uint32_t argb) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) WritePixel(p, x, y, argb);
}

bool Draw(Font& font, const String& text, const std::vector<Page>& book, const std::string& out) {
  const int n = static_cast<int>(book.size());
  Ref<Pixmap> p = CreatePixmap(pages::kGap + n * (pages::kPanelW + pages::kGap), pages::kPanelH + 2 * pages::kGap,
                               PixelFormat::RGBA8888);
  Fill(p, 0, 0, PixmapWidth(p), PixmapHeight(p), kBackground);
  font.setpixcolor(static_cast<int32_t>(kInk));
  for (int i = 0; i < n; ++i) {
    const int x = pages::kGap + i * (pages::kPanelW + pages::kGap), y = pages::kGap;
    Fill(p, x, y, pages::kPanelW, pages::kPanelH, kPaper);
    // The text from this page on, with this page's length as the character limit: the layout
    // stops there, and the next page's words stay off this one.
    const int count = static_cast<int>(book[i].text.size());
    font.DrawOld(text.substr(book[i].start), x + pages::kPad, y + pages::kPad, Font::LALIGN,
                 Vector::Create(pages::kPageW, pages::kPageH, count), 1, 1, p);
    font.DrawOld(u"- " + IntToString(i + 1) + u" -", x, y + pages::kPanelH - pages::kFooter + 2, Font::CENTER,
                 Vector::Create(pages::kPanelW, 0, 0), 1, 1, p);
  }
  return SavePixmapPNG(p, FromUtf8(out), 9);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "page-layout.png";
  RegisterEmbeddedFont();
  Ref<Font> font = loadfont(u"incbin::vemofont.ift");
  if (!font) {
    std::fprintf(stderr, "page-layout: the embedded font does not load\n");
    return 1;
  }
  const String text = pages::kText;
  const std::vector<Page> book = Paginate(*font, text);
  for (std::size_t i = 0; i < book.size(); ++i) {
    // Laid out alone, without a height limit, a page still fits its box.
    const Page& page = book[i];
    const Vector size = font->DrawOld(page.text, 0, 0, Font::LALIGN, Vector::Create(pages::kPageW, 0, 0), 0, 1);
    std::printf("page %zu: characters %d to %d, %d x %d px\n", i + 1, page.start,
                page.start + static_cast<int>(page.text.size()), size.x, size.y);
  }
  if (!Draw(*font, text, book, out)) {
    std::fprintf(stderr, "page-layout: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %zu pages\n", out.c_str(), book.size());
  return 0;
}
