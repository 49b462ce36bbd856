// The program's icon: its sizes, what it shows, and the window getting it at start-up.
#include "game/icon.h"
#include "game_fixture.h"

namespace orbivane::testing {
namespace {

uint32_t Argb(uint32_t a, const rgb& c) {
  return a << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b);
}

TEST(Icon, SizesOutsideTheRangeGiveNothing) {
  for (int32_t size : {0, -16, kMaxIconSize + 1}) EXPECT_EQ(DrawIcon(size), nullptr) << size;
  for (int32_t size : {1, 16, 256}) {
    Ref<Pixmap> icon = DrawIcon(size);
    ASSERT_NE(icon, nullptr) << size;
    EXPECT_EQ(PixmapWidth(icon), size);
    EXPECT_EQ(PixmapHeight(icon), size);
  }
}

TEST(Icon, ShowsRingedWorldsInTheGameColoursOnThePanelBlue) {
  // At 100 pixels a unit coordinate u is pixel 100 u: the red world sits at (29, 67), the green at
  // (47, 29) and the blue at (72, 62), radius 11 inside white rings to radius 14.5.
  Ref<Pixmap> icon = DrawIcon(100);
  ASSERT_NE(icon, nullptr);
  struct Row {
    const char* note;
    int x, y;
    uint32_t argb;
  } rows[] = {
      {"corner, outside the rounded square", 0, 0, 0},
      {"corner, rounded off", 4, 4, 0},
      {"panel blue", 10, 40, Argb(255, {0, 10, 60})},
      {"red world", 29, 67, Argb(255, worldcolors[0])},
      {"green world", 47, 29, Argb(255, worldcolors[1])},
      {"blue world", 72, 62, Argb(255, worldcolors[2])},
      {"ring round red", 29, 67 - 13, Argb(255, ownercolors[0])},
      {"link from red to blue", 50, 64, Argb(255, ownercolors[0])},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ReadPixel(icon, row.x, row.y), row.argb) << row.note << std::hex << " got " << ReadPixel(icon, row.x, row.y);
  // Edges are blended: some pixels are neither transparent nor opaque.
  int partial = 0;
  for (int x = 0; x < 100; ++x) {
    const uint32_t a = ReadPixel(icon, x, 5) >> 24;
    partial += a > 0 && a < 255;
  }
  EXPECT_GT(partial, 0);
}

using Program = GameTest;

TEST_F(Program, StartUpGivesTheWindowTheIcon) {
  std::string why;
  ASSERT_TRUE(StartUp(&why)) << why;
#ifdef __EMSCRIPTEN__
  EXPECT_EQ(h->icon, nullptr) << "a page's icons are its manifest's: none drawn at start";
  return;
#endif
  ASSERT_NE(h->icon, nullptr);
  EXPECT_EQ(PixmapWidth(h->icon), 64);
  EXPECT_EQ(ReadPixel(h->icon, 32, 32) >> 24, 255u) << "opaque in the middle";
}

}  // namespace
}  // namespace orbivane::testing
