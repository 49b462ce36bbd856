// The font module: loading (the first font read becomes the default), the standard-output
// fallback of drawtext, and the measuring helpers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "font/font.h"
#include "backends/headless/headless.h"
#include "text_fixture.h"

namespace orbivane {
namespace {

using testing::MakeFont;

// A font file in memory, registered under name; the bytes live as long as the program.
String RegisterFontFile(const char* name, int32_t width) {
  static std::vector<std::vector<uint8_t>> files;
  MemoryStream s;
  MakeFont(width)->Write(s);
  files.push_back(s.Bytes());
  RegisterEmbedded(Str(name), files.back().data(), files.back().size());
  return u"incbin::" + Str(name);
}

// What f prints on standard output. In the wasm build (under node) gtest cannot redirect descriptor
// 1, so there nothing is captured and the caller leaves that check out.
template <class F>
std::optional<std::string> Printed(F&& f) {
#ifdef __EMSCRIPTEN__
  f();
  return std::nullopt;
#else
  ::testing::internal::CaptureStdout();
  f();
  return ::testing::internal::GetCapturedStdout();
#endif
}

class FontModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHeadless();
    ResetFontModule();
  }
  void TearDown() override { ResetFontModule(); }
};

TEST_F(FontModuleTest, SecondLoadLeavesTheDefault) {
  Ref<Font> first = loadfont(RegisterFontFile("first.ift", 5));
  ASSERT_TRUE(first);
  Ref<Font> second = loadfont(RegisterFontFile("second.ift", 9));
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  EXPECT_EQ(second->charw[65], 9);
  EXPECT_EQ(fontmodule().defaultfont, first);
  EXPECT_EQ(fonttextwidth(u"ab"), 10);
  EXPECT_EQ(fonttextwidth(u"ab", second), 18);
  setfont(second);
  EXPECT_EQ(fontmodule().defaultfont, second);
}

TEST_F(FontModuleTest, LoadOfNothingChangesNothing) {
  EXPECT_EQ(loadfont(u"incbin::no such font"), nullptr);
  EXPECT_EQ(fontmodule().defaultfont, nullptr);
}

TEST_F(FontModuleTest, DrawtextWithoutFontPrintsTheText) {
  if (auto out = Printed([] { EXPECT_EQ(drawtext(u"Resources:", 8, 4), 0); })) {
    EXPECT_EQ(*out, "Resources:\n");
  }
  EXPECT_TRUE(testing::DrawnGlyphs().empty());
  EXPECT_EQ(fonttextwidth(u"abc"), 0);
  EXPECT_EQ(fontcharwidth('a'), 0);
}

TEST_F(FontModuleTest, DrawtextDrawsWithTheDefaultAtTruncatedPosition) {
  setfont(MakeFont(6, 18, 1));
  if (auto out = Printed([] { drawtext(u"AB", 8.9f, -4.7f); })) {
    EXPECT_EQ(*out, "");
  }
  EXPECT_EQ(testing::DrawnGlyphs(), (std::vector<testing::Glyph>{{8, -4, 'A'}, {15, -4, 'B'}}));
  // Positions beyond the int range saturate instead of being undefined.
  drawtext(u"A", 1e30f, -1e30f);
  drawtext(u"A", std::numeric_limits<float>::quiet_NaN(), 0);
  EXPECT_EQ(testing::DrawnGlyphs().size(), 4u);
  EXPECT_EQ(testing::DrawnGlyphs()[2], (testing::Glyph{float(INT32_MAX), float(INT32_MIN), 'A'}));
}

TEST_F(FontModuleTest, CharWidthMeasuresWithTheMeasuringFontFirst) {
  Ref<Font> def = MakeFont(6, 18, 1), other = MakeFont(3, 18, 2);
  setfont(def);
  EXPECT_EQ(fontcharwidth('a'), 7);
  EXPECT_EQ(fontcharwidth('a' + 256), 10);  // a code the font lacks: its box, 9 wide
  // A Draw with a wrapping width makes its font the measuring font, and it stays so.
  other->Draw(u"abc", 0, 0, Font::LALIGN, Vector::Create(100, 0, 0), 0);
  EXPECT_EQ(fontmodule().measurefont, other);
  EXPECT_EQ(fontcharwidth('a'), 5);
  def->Draw(u"abc", 0, 0, Font::LALIGN, std::nullopt, 0);  // no box: unchanged
  EXPECT_EQ(fontcharwidth('a'), 5);
}

}  // namespace
}  // namespace orbivane
