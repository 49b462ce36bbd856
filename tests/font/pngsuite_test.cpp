// The PNG reader over the PngSuite: every valid file decodes to the format its header calls for,
// with the pixels an independent decoder (ImageMagick) gives; every corrupt x*.png gives none.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "font/font.h"
#include "image/png.h"

namespace orbivane {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> SuiteFiles(char first, bool want) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(ORBIVANE_PNGSUITE_DIR)) {
    std::string name = e.path().filename().string();
    if (e.path().extension() == ".png" && name != "PngSuite.png" && (name[0] == first) == want)
      out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<uint8_t> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Big32(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

struct Expected {
  int width, height;
  PixelFormat format;
};

// Read straight from the chunks: IHDR's size and colour type, and whether a tRNS chunk is present.
Expected FromHeader(const std::vector<uint8_t>& b) {
  int type = b[25];
  bool trns = false;
  for (std::size_t at = 8; at + 8 <= b.size();) {
    uint32_t len = Big32(b, at);
    if (std::equal(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + 8), "tRNS")) trns = true;
    at += 12 + std::size_t(len);
  }
  PixelFormat f = PixelFormat::RGBA8888;
  if (type == 0 && !trns) f = PixelFormat::I8;
  if ((type == 2 || type == 3) && !trns) f = PixelFormat::RGB888;
  return {int(Big32(b, 16)), int(Big32(b, 20)), f};
}

// The file without its colour-management chunks, which ImageMagick would apply and we do not.
std::vector<uint8_t> WithoutColourChunks(const std::vector<uint8_t>& b) {
  std::vector<uint8_t> out(b.begin(), b.begin() + 8);
  for (std::size_t at = 8; at + 12 <= b.size();) {
    std::size_t end = at + 12 + Big32(b, at);
    std::string type(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + 8));
    if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP")
      out.insert(out.end(), b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(std::min(end, b.size())));
    at = end;
  }
  return out;
}

// ImageMagick's decode as 16-bit RGBA; the reader strips 16-bit samples to their high byte.
std::vector<uint8_t> IndependentDecode(const fs::path& p) {
  fs::path plain = fs::path(::testing::TempDir()) / ("plain-" + p.filename().string());
  std::vector<uint8_t> bytes = WithoutColourChunks(FileBytes(p));
  std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::string cmd = std::string(ORBIVANE_CONVERT) + " '" + plain.string() + "' -depth 16 -endian MSB rgba:- 2>/dev/null";
  std::vector<uint8_t> out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  uint8_t buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  pclose(f);
  return out;
}

TEST(PngSuite, ValidFilesDecodeLikeAnIndependentDecoder) {
  if (!fs::exists(ORBIVANE_CONVERT)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  std::vector<fs::path> files = SuiteFiles('x', false);
  ASSERT_GT(files.size(), 100u);
  for (const fs::path& p : files) {
    std::string note = p.filename().string();
    std::vector<uint8_t> bytes = FileBytes(p);
    Expected want = FromHeader(bytes);
    MemoryStream s(bytes);
    Ref<Pixmap> got = ReadPngStream(s);
    ASSERT_TRUE(got) << note;
    EXPECT_EQ(s.Pos(), bytes.size()) << note;
    EXPECT_EQ(got->Width(), want.width) << note;
    EXPECT_EQ(got->Height(), want.height) << note;
    EXPECT_EQ(got->Format(), want.format) << note;
    std::vector<uint8_t> ref = IndependentDecode(p);
    ASSERT_EQ(ref.size(), std::size_t(want.width) * want.height * 8) << note;
    int wrong = 0;
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x) {
        const uint8_t* q = &ref[(std::size_t(y) * want.width + x) * 8];
        uint32_t argb = uint32_t(q[6]) << 24 | uint32_t(q[0]) << 16 | uint32_t(q[2]) << 8 | q[4];
        if (got->ReadPixel(x, y) != argb && wrong++ < 3)
          ADD_FAILURE() << note << " at " << x << "," << y << ": " << std::hex << got->ReadPixel(x, y)
                        << " want " << argb;
      }
  }
}

TEST(PngSuite, CorruptFilesGiveNone) {
  std::vector<fs::path> files = SuiteFiles('x', true);
  ASSERT_GE(files.size(), 14u);
  for (const fs::path& p : files) {
    MemoryStream s(FileBytes(p));
    EXPECT_FALSE(readpngstream(s)) << p.filename().string();
  }
}

}  // namespace
}  // namespace orbivane
