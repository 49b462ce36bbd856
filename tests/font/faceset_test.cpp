// Font sets built from a real face (a subset of DejaVu Sans, tests/data/fonts): a line of Latin,
// punctuation, Cyrillic and two characters the face lacks drawn pixel for pixel as FreeType renders
// and kerns the same face, kerning widths against FreeType's, the ranges and their limits.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <string>

#include "colour/blend.h"
#include "font/font.h"
#include "tools/face.h"

namespace orbivane {
namespace {

std::string DejaVu() {
  std::ifstream in(std::string(ORBIVANE_FACES_DIR) + "/dejavu-sans-subset.ttf", std::ios::binary);
  EXPECT_TRUE(in);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// FreeType on the same face at the same size, as a reference.
class Reference {
 public:
  explicit Reference(const std::string& file, int px) : file_(file) {
    EXPECT_EQ(FT_Init_FreeType(&lib_), 0);
    EXPECT_EQ(FT_New_Memory_Face(lib_, reinterpret_cast<const FT_Byte*>(file_.data()), FT_Long(file_.size()), 0, &face_), 0);
    EXPECT_EQ(FT_Set_Pixel_Sizes(face_, 0, FT_UInt(px)), 0);
  }
  ~Reference() {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  FT_UInt Index(int32_t cp) const { return FT_Get_Char_Index(face_, FT_ULong(cp)); }
  // The glyph rendered (hinted, anti-aliased) into the face's slot; its rounded advance.
  int Load(int32_t cp) {
    EXPECT_EQ(FT_Load_Glyph(face_, Index(cp), FT_LOAD_TARGET_NORMAL), 0);
    EXPECT_EQ(FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL), 0);
    return int((face_->glyph->advance.x + 32) >> 6);
  }
  // The first column with ink of the glyph in the slot, from the origin.
  int FirstInk() const {
    const FT_Bitmap& b = face_->glyph->bitmap;
    for (unsigned c = 0; c < b.width; ++c)
      for (unsigned r = 0; r < b.rows; ++r)
        if (b.buffer[r * unsigned(b.pitch) + c]) return face_->glyph->bitmap_left + int(c);
    return 0;
  }
  int Kern(int32_t a, int32_t b) const {
    FT_Vector v{0, 0};
    FT_Get_Kerning(face_, Index(a), Index(b), FT_KERNING_DEFAULT, &v);
    return int((v.x + 32) >> 6);
  }
  // The line laid out with FreeType's advances and kerning, each glyph's coverage blended (white)
  // into p with its origin at (pen + dx, baseline).
  int Draw(const String& text, const Ref<Pixmap>& p, int dx, int baseline) {
    int pen = 0;
    int32_t prev = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      int32_t cp = CodePointAt(text, i);
      if (cp > 0xFFFF) ++i;
      if (prev >= 0) pen += Kern(prev, cp);
      const int advance = Load(cp);
      const FT_Bitmap& b = face_->glyph->bitmap;
      for (unsigned r = 0; r < b.rows; ++r)
        for (unsigned c = 0; c < b.width; ++c) {
          const uint32_t a = b.buffer[r * unsigned(b.pitch) + c];
          const int x = pen + dx + face_->glyph->bitmap_left + int(c), y = baseline - face_->glyph->bitmap_top + int(r);
          if (a && x >= 0 && y >= 0 && x < p->Width() && y < p->Height()) blendpixel(p, x, y, a << 24 | 0xFFFFFFu, 255);
        }
      pen += advance;
      prev = cp;
    }
    return pen;
  }

 private:
  std::string file_;
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

FaceOptions At16(std::optional<std::vector<CodeRange>> ranges = std::nullopt) {
  FaceOptions o;
  o.size = 16;
  o.ranges = std::move(ranges);
  return o;
}

// The first column of a cell with ink.
int FirstInk(const Font& f, int code) {
  Ref<Pixmap> cell = ImagePixmap(f.image, code);
  for (int x = 0; x < cell->Width(); ++x)
    for (int y = 0; y < cell->Height(); ++y)
      if (cell->ReadPixel(x, y) >> 24) return x;
  return -1;
}

TEST(FontSetFromFace, TheLineDrawsAsFreeTypeRendersAndKernsIt) {
  ResetBlendModule();
  initblend();
  setblendmode(blendnormal, 15);
  const std::string file = DejaVu();
  Ref<Font> f = FontFromFace(file, At16(ParseRanges("latin-ext,cyrillic,punctuation,euro")));
  ASSERT_TRUE(f && f->set);
  Reference ft(file, 16);
  // Every glyph sits in its cell as far right as the font's shift (the leftmost bearing).
  ft.Load('H');
  const int shift = FirstInk(*f, 'H') - ft.FirstInk();
  const String line = FromUtf8("AVATAR To. naïve € — Привет 日本");
  const Vector size = f->Size(line);
  Ref<Pixmap> ours = CreatePixmap(size.x + f->maxw, f->charh, PixelFormat::RGBA8888);
  Ref<Pixmap> theirs = CreatePixmap(size.x + f->maxw, f->charh, PixelFormat::RGBA8888);
  f->Draw(line, 0, 0, Font::LALIGN, std::nullopt, 1, 1, ours);
  const int pen = ft.Draw(line, theirs, shift, f->base);
  EXPECT_EQ(size.x, pen);  // the same advances and kerning, the missing glyphs included
  int lit = 0;
  for (int y = 0; y < ours->Height(); ++y)
    for (int x = 0; x < ours->Width(); ++x) {
      lit += theirs->ReadPixel(x, y) != 0;
      ASSERT_EQ(ours->ReadPixel(x, y), theirs->ReadPixel(x, y)) << "at " << x << ", " << y;
    }
  EXPECT_GT(lit, 500);
  // The two characters the face lacks drew its .notdef box, not the glyphs of their low bytes.
  EXPECT_EQ(f->HasGlyph(0x65E5), 0);
  EXPECT_EQ(f->GlyphWidth(0x65E5), f->set->replacementw);
  ResetBlendModule();
}

TEST(FontSetFromFace, KerningWidthsAreFreeTypes) {
  const std::string file = DejaVu();
  Ref<Font> f = FontFromFace(file, At16());
  Reference ft(file, 16);
  ASSERT_TRUE(f->set);
  EXPECT_GT(f->set->KerningPairs().size(), 100u);
  struct Row {
    const char* text;
  } rows[] = {{"AVATAR To."}, {"Wavy LT-Yoke"}, {"P.V. \"Fly\" r. y, T\u0161"}};
  for (const Row& r : rows) {
    const String text = FromUtf8(r.text);
    int kerned = 0, plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int a = ft.Load(text[i]);
      kerned += a + (i ? ft.Kern(text[i - 1], text[i]) : 0), plain += a;
    }
    ASSERT_LT(kerned, plain) << r.text << ": a line the face kerns";
    f->usekerning = 1;
    EXPECT_EQ(f->linelength(text), kerned) << r.text;
    EXPECT_EQ(f->Draw(text, 0, 0, Font::LALIGN, std::nullopt, 0, 1).x, kerned) << r.text;
    f->usekerning = 0;
    EXPECT_EQ(f->linelength(text), plain) << r.text;
  }
}

TEST(FontSetFromFace, RangesChooseThePages) {
  const std::string file = DejaVu();
  auto blocks = [](const Font& f) {
    std::vector<int32_t> b;
    if (f.set)
      for (const FontPage& p : f.set->Pages()) b.push_back(p.block);
    return b;
  };
  // By default: Latin Extended-A, General Punctuation and the euro sign, as far as the face has them.
  Ref<Font> def = FontFromFace(file, At16());
  EXPECT_EQ(blocks(*def), (std::vector<int32_t>{0x01, 0x20}));
  const FontPage* punct = def->set->Page(0x20);
  EXPECT_TRUE(punct->Has(0xAC) && punct->Has(0x14) && !punct->Has(0xAD) && !punct->Has(0xA3));
  EXPECT_FALSE(def->set->Page(0x01)->Has(0x80));  // Latin Extended-B is not in the default
  // Named blocks and code points; Greek is U+0370-03FF, half of block 3.
  Ref<Font> f = FontFromFace(file, At16(ParseRanges("greek,U+0401-0403,u+2603")));
  EXPECT_EQ(blocks(*f), (std::vector<int32_t>{0x03, 0x04}));  // the face has no snowman
  EXPECT_TRUE(f->HasGlyph(0x3A9) && f->HasGlyph(0x402) && !f->HasGlyph(0x404) && !f->HasGlyph(0x300));
  // Codes 0-255 alone: a one-page record, kerning pairs and the .notdef replacement still kept.
  Ref<Font> latin = FontFromFace(file, At16(ParseRanges("latin")));
  EXPECT_TRUE(blocks(*latin).empty());
  EXPECT_TRUE(latin->set->replacement);
  // Every cell of every page shares one size and baseline.
  for (const FontPage& p : f->set->Pages()) {
    EXPECT_EQ(ImageWidth(p.glyphs->image), f->maxw);
    EXPECT_EQ(ImageHeight(p.glyphs->image), f->charh);
  }
}

TEST(FontSetFromFace, RangeLists) {
  EXPECT_EQ(ParseRanges("euro,U+0100-017F,u+41"),
            (std::vector<CodeRange>{{0x20AC, 0x20AC}, {0x100, 0x17F}, {0x41, 0x41}}));
  EXPECT_EQ(ParseRanges("U+10FFFF"), (std::vector<CodeRange>{{0x10FFFF, 0x10FFFF}}));
  for (const char* bad : {"", "latin,", "klingon", "U+", "U+110000", "U+0200-0100", "0100-017F", "U+12G4",
                          "U+0100-", "U+0100-017F-0200", "U+123456789"}) {
    std::string why;
    EXPECT_FALSE(ParseRanges(bad, &why)) << bad;
  }
  std::string why;
  ParseRanges("greek,klingon,cjk", &why);
  EXPECT_EQ(why, "klingon");
}

}  // namespace
}  // namespace orbivane
