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

// Bytes registered under name as embedded data; they live as long as the program.
String RegisterBytes(const char* name, std::vector<uint8_t> bytes) {
  static std::vector<std::vector<uint8_t>> files;
  files.push_back(std::move(bytes));
  RegisterEmbedded(Str(name), files.back().data(), files.back().size());
  return u"incbin::" + Str(name);
}

std::vector<uint8_t> FontFileBytes() {
  MemoryStream s;
  MakeFont(5)->Write(s);
  return s.Bytes();
}

// Each way a load fails is told apart and named, and nothing is thrown; loadfont gives nullptr for
// the same files but lets the stream's error out for one that ends early, as its header says.
TEST_F(FontModuleTest, LoadingSaysWhyItFailed) {
  std::vector<uint8_t> cut = FontFileBytes(), damaged = FontFileBytes();
  cut.resize(cut.size() / 2);
  damaged[40] ^= 0xFF;  // inside the glyph sheet's PNG: its checksum no longer holds
  const std::vector<uint8_t> words = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  const std::vector<uint8_t> badset = {'g', 's', 'e', 't', 0x7F, 0x7F, 1, 0};
  struct Case {
    const char* what;
    String url;
    FontLoad::Failure failure;
    const char* says;
    bool throws;  // loadfont throws StreamError
  } cases[] = {
      {"no such file", u"tests/data/no/such/font.ift", FontLoad::Failure::CannotOpen, "cannot open tests/data/no/such/font.ift", false},
      {"not a font", RegisterBytes("words.ift", words), FontLoad::Failure::NotAFont, "incbin::words.ift is not a font file", false},
      {"damaged sheet", RegisterBytes("damaged.ift", damaged), FontLoad::Failure::Damaged, "is a damaged font file", false},
      {"damaged set", RegisterBytes("badset.ift", badset), FontLoad::Failure::Damaged, "is a damaged font set", false},
      {"cut short", RegisterBytes("cut.ift", cut), FontLoad::Failure::EndsEarly, "incbin::cut.ift ends early", true},
  };
  for (const Case& c : cases) {
    const FontLoad load = LoadFontWithReason(c.url);
    EXPECT_FALSE(load) << c.what;
    EXPECT_EQ(load.failure, c.failure) << c.what;
    EXPECT_NE(ToUtf8(load.reason).find(c.says), std::string::npos) << c.what << ": " << ToUtf8(load.reason);
    if (c.throws)
      EXPECT_THROW(loadfont(c.url), StreamError) << c.what;
    else
      EXPECT_EQ(loadfont(c.url), nullptr) << c.what;
  }
  EXPECT_EQ(fontmodule().defaultfont, nullptr);

  const FontLoad good = LoadFontWithReason(RegisterBytes("good.ift", FontFileBytes()));
  ASSERT_TRUE(good);
  EXPECT_EQ(good.failure, FontLoad::Failure::None);
  EXPECT_TRUE(good.reason.empty());
  EXPECT_EQ(good.font->charw[65], 5);
  EXPECT_EQ(fontmodule().defaultfont, good.font) << "the first font loaded becomes the default";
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
