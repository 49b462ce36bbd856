// blend-gallery's contact sheet: every tile is the backdrop with the source composited through its
// mode exactly as blendargb does it, and every tile carries a label of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "colour/blend.h"
#include "gallery.h"
#include "image/png.h"

using namespace orbivane;

namespace {

// Runs the program in a shell and hands back the sheet it wrote, or null when the file cannot be
// read, so the caller has to check before reading pixels. The exit status gets an EXPECT because
// ASSERT returns without a value and so works only in void functions.
Ref<Pixmap> RunGallery() {
  // The process id keeps test processes running at the same time out of each other's folders.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("blend-gallery-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "sheet.png").string();
  const std::string command = std::string(BLEND_GALLERY) + " '" + out + "' > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Ref<Stream> s = ReadStream(FromUtf8(out));
  Ref<Pixmap> sheet = s ? ReadPngStream(*s) : nullptr;
  // The folder goes only after the PNG has been decoded into the pixmap.
  std::filesystem::remove_all(dir);
  return sheet;
}

// The pixels of the label box under tile i, as packed ARGB.
std::vector<uint32_t> Label(const Ref<Pixmap>& sheet, int i) {
  std::vector<uint32_t> px;
  // Row by row in a fixed order, so two labels give equal vectors exactly when all their pixels
  // agree.
  for (int y = 0; y < gallery::kLabelH; ++y)
    for (int x = 0; x < gallery::kTileW; ++x)
      px.push_back(ReadPixel(sheet, gallery::TileX(i) + x, gallery::TileY(i) + gallery::kTileH + y));
  return px;
}

TEST(BlendGallery, TilesMatchBlendargbAndEveryTileHasItsOwnLabel) {
  const Ref<Pixmap> sheet = RunGallery();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(PixmapWidth(sheet), gallery::kSheetW);
  ASSERT_EQ(PixmapHeight(sheet), gallery::kSheetH);

  const int W = gallery::kTileW, H = gallery::kTileH;
  const std::pair<int, int> samples[] = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}, {W / 2, H / 2}, {17, 41}};
  std::set<std::vector<uint32_t>> labels;
  for (int i = 0; i < static_cast<int>(kBlendModeCount); ++i) {
    const BlendModeEntry& m = blendmodes()[i];
    // blendargb is not told the mode: it uses the one set here, so this has to come before the
    // tile's samples.
    setblendmode(m.mode, BLENDR | BLENDG | BLENDB | BLENDA);
    for (auto [x, y] : samples) {
      const uint32_t want = blendargb(gallery::SourcePixel(x, y), gallery::BackdropPixel(x, y), 255, -1);
      ASSERT_EQ(ReadPixel(sheet, gallery::TileX(i) + x, gallery::TileY(i) + y), want)
          << m.name << " at (" << x << ", " << y << ")";
    }
    const std::vector<uint32_t> label = Label(sheet, i);
    int drawn = 0;
    for (uint32_t p : label) drawn += p != gallery::kBackground;
    EXPECT_GT(drawn, 20) << "no label under " << m.name;
    labels.insert(label);
  }
  // The set keeps equal labels once, so a single repeated label leaves it one short of the number
  // of modes.
  EXPECT_EQ(labels.size(), kBlendModeCount) << "two tiles carry the same label";
  ResetBlendModule();
}

}  // namespace
