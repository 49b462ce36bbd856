// The PNG reader over the PngSuite: every valid file decodes to the format its header calls for,
// with the pixels an independent decoder (ImageMagick) gives; every corrupt x*.png gives none.
// Both PNG codecs (libpng natively, the page's codec in the browser build) must give what
// pngsuite_decoded.txt records for each file, so the two builds read every file alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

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

// The comparison with ImageMagick, which the browser build cannot run.
#ifndef __EMSCRIPTEN__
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

// ImageMagick comes with the set-up's packages: without it this fails rather than skips, so that a
// missing tool cannot pass for a passing suite.
TEST(PngSuite, ValidFilesDecodeLikeAnIndependentDecoder) {
  ASSERT_TRUE(fs::exists(ORBIVANE_CONVERT)) << "ImageMagick's convert was not on PATH when the build was "
                                               "configured (the set-up installs imagemagick)";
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
#endif

const char* FormatName(PixelFormat f) {
  switch (f) {
    case PixelFormat::I8: return "I8";
    case PixelFormat::A8: return "A8";
    case PixelFormat::BGR888: return "BGR888";
    case PixelFormat::RGB888: return "RGB888";
    case PixelFormat::BGRA8888: return "BGRA8888";
    case PixelFormat::RGBA8888: return "RGBA8888";
  }
  return "?";
}

// "name format width height digest" (FNV-1a over the ARGB pixels, row by row), or "name none".
std::string DecodedLine(const std::string& name, const Ref<Pixmap>& p) {
  if (!p) return name + " none";
  uint64_t h = 14695981039346656037u;
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x)
      for (uint32_t v = p->ReadPixel(x, y), i = 0; i < 4; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 1099511628211u;
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(h));
  return name + " " + FormatName(p->Format()) + " " + std::to_string(p->Width()) + " " +
         std::to_string(p->Height()) + " " + digest;
}

TEST(PngSuite, EveryFileDecodesAsRecorded) {
  std::map<std::string, std::string> recorded;
  std::ifstream table{std::string(ORBIVANE_PNGSUITE_TABLE)};
  for (std::string line; std::getline(table, line);)
    if (!line.empty() && line[0] != '#') recorded[line.substr(0, line.find(' '))] = line;
  ASSERT_GT(recorded.size(), 170u) << ORBIVANE_PNGSUITE_TABLE;
  std::size_t seen = 0;
  for (bool corrupt : {false, true})
    for (const fs::path& p : SuiteFiles('x', corrupt)) {
      const std::string name = p.filename().string();
      std::vector<uint8_t> bytes = FileBytes(p);
      const std::size_t end = bytes.size();
      bytes.insert(bytes.end(), {'t', 'a', 'i', 'l'});
      MemoryStream s(bytes);
      Ref<Pixmap> got = ReadPngStream(s);
      EXPECT_EQ(DecodedLine(name, got), recorded[name]);
      if (got) {
        EXPECT_EQ(s.Pos(), end) << name << ": the reader must stop right after IEND";
      }
      ++seen;
    }
  EXPECT_EQ(seen, recorded.size()) << "files in the table that the suite no longer has";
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
