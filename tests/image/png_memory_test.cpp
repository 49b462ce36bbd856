// The PNG reader's memory grows with the image data it decodes, not with the size a header declares.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "image/png.h"

namespace orbivane {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A well-formed PNG declaring width x height 8-bit RGBA whose image data holds `rows` rows of zeros.
std::vector<uint8_t> ShortPng(uint32_t width, uint32_t height, uint32_t rows) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  for (uint8_t b : {8, 6, 0, 0, 0}) ihdr.push_back(b);
  Chunk(png, "IHDR", ihdr);
  std::vector<uint8_t> raw(std::size_t(rows) * (std::size_t(width) * 4 + 1), 0);
  std::vector<uint8_t> z(compressBound(uLong(raw.size())));
  uLongf zlen = uLongf(z.size());
  compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 9);
  z.resize(zlen);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

// A line of this process's /proc status, in KiB ("VmRSS:" now, "VmHWM:" the peak so far).
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kib = -1;
  while (status >> key)
    if (key == field && status >> kib) break;
  return kib;
}

// Decodes png in a child process (whose peak starts afresh at the fork). Returns how many KiB its
// resident memory rose to at most while decoding, or -1 when the child failed, and whether the PNG
// decoded (*decoded).
long DecodeInChild(const std::vector<uint8_t>& png, bool* decoded) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const long before = StatusKiB("VmRSS:");
    long ok = 0;
    try {
      MemoryStream s(png);
      ok = ReadPngStream(s) ? 1 : 0;
    } catch (...) {
    }
    const long result[2] = {StatusKiB("VmHWM:") - before, ok};
    _exit(write(fds[1], result, sizeof result) == sizeof result ? 0 : 1);
  }
  close(fds[1]);
  long result[2] = {-1, 0};
  const bool got = pid > 0 && read(fds[0], result, sizeof result) == sizeof result;
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  *decoded = result[1] == 1;
  return got ? result[0] : -1;
}

// Fault: the reader allocated and zeroed the whole declared image (1 GiB for 32768 x 8192 RGBA)
// before it had decoded one row, so a file of a few hundred bytes cost a gigabyte.
TEST(PngMemory, GrowsWithTheDecodedRowsNotTheDeclaredSize) {
  const std::vector<uint8_t> tiny = ShortPng(32768, 8192, 2);  // 1 GiB declared, 2 rows of data
  ASSERT_LT(tiny.size(), 400u);
  bool decoded = true;
  const long kib = DecodeInChild(tiny, &decoded);
  ASSERT_GE(kib, 0) << "the child reported nothing";
  EXPECT_FALSE(decoded) << "the image data ends after 2 of 8192 rows";
  EXPECT_LT(kib, 16 * 1024) << "KiB for a " << tiny.size() << "-byte file";

  // The measurement sees a real image: 32 MiB of decoded pixels.
  const std::vector<uint8_t> full = ShortPng(4096, 2048, 2048);
  const long fullkib = DecodeInChild(full, &decoded);
  EXPECT_TRUE(decoded);
  EXPECT_GE(fullkib, 32 * 1024) << "KiB for 4096 x 2048 RGBA";
}

// A 1 x 1 PNG's signature and IHDR, then a chunk header of the type declaring length bytes.
std::vector<uint8_t> ChunkHeaderAfterIhdr(const char* type, uint32_t length) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Chunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
  Put32(png, length);
  png.insert(png.end(), type, type + 4);
  return png;
}

// Fault: libpng took a chunk longer than it allows for a benign error, which the reader dropped as
// a warning, and then allocated what the chunk declared: 41 bytes (an sPLT of 2 GB) cost 1.9 GB.
TEST(PngMemory, AChunkThatClaimsGigabytesCostsNothing) {
  struct Row {
    const char* type;
    uint32_t length;
  } rows[] = {{"sPLT", 2000000000}, {"sPLT", 0x7FFFFFFF}, {"zTXt", 1600000000}, {"iCCP", 1600000000},
              {"prVt", 1600000000}};
  for (const Row& row : rows) {
    const std::vector<uint8_t> png = ChunkHeaderAfterIhdr(row.type, row.length);
    ASSERT_EQ(png.size(), 41u);
    bool decoded = true;
    const long kib = DecodeInChild(png, &decoded);
    ASSERT_GE(kib, 0) << row.type << ": the child reported nothing";
    EXPECT_FALSE(decoded) << row.type;
    EXPECT_LT(kib, 16 * 1024) << "KiB for " << row.type << " declaring " << row.length << " bytes";
  }
}

}  // namespace
}  // namespace orbivane
