// PNG datastreams in the browser build, where there is no libpng: the chunks are read here, from
// our Stream, exactly to the end of IEND, checked the way libpng checks them, and the whole
// datastream then goes to the page's codec (web/png_codec.js, through web/png_bridge.js), which
// hands back RGBA samples. Writing goes the other way: rows out, one datastream back.
//
// NOTE: the rules are libpng's, so both builds read the same files the same way: a bad signature,
// a malformed or out-of-range IHDR, a chunk type that is not four letters, a length above 2^31 - 1
// or a critical chunk whose CRC is wrong refuse the datastream as soon as that chunk is read; an
// ancillary chunk with a wrong CRC is dropped. Corrupt image data is only found once IEND is read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "image/png.h"

extern "C" {
int orbivane_png_decode(const uint8_t* src, std::size_t len, uint8_t* dst, int width, int height);
int orbivane_png_encode(const uint8_t* src, int width, int height, int type, int level);
void orbivane_png_take(uint8_t* dst);
}

namespace orbivane {
namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr uint32_t kMaxSide = 32768;                 // the pixmap's limit per side
constexpr uint32_t kMaxLength = 0x7FFFFFFF;          // a chunk length above this is invalid
constexpr std::size_t kPiece = 1 << 16;              // chunk data is read this much at a time

uint32_t Crc(uint32_t crc, const uint8_t* p, std::size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Big32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Header {
  uint32_t width = 0, height = 0;
  int depth = 0, type = 0;
  bool trns = false;
};

// libpng's IHDR checks, and the pixmap's limits.
bool ValidHeader(const std::vector<uint8_t>& data, Header* h) {
  if (data.size() != 13) return false;
  h->width = Big32(&data[0]);
  h->height = Big32(&data[4]);
  h->depth = data[8];
  h->type = data[9];
  if (h->width == 0 || h->height == 0 || h->width > kMaxSide || h->height > kMaxSide) return false;
  if (data[10] != 0 || data[11] != 0 || data[12] > 1) return false;  // compression, filter, interlace
  const int d = h->depth;
  switch (h->type) {
    case 0: return d == 1 || d == 2 || d == 4 || d == 8 || d == 16;
    case 3: return d == 1 || d == 2 || d == 4 || d == 8;
    case 2: case 4: case 6: return d == 8 || d == 16;
    default: return false;
  }
}

PixelFormat FormatFor(const Header& h) {
  if (h.trns || h.type == 4 || h.type == 6) return PixelFormat::RGBA8888;
  return h.type == 0 ? PixelFormat::I8 : PixelFormat::RGB888;
}

// Reads one chunk's data in pieces, so a length the stream cannot back costs no more memory than
// the bytes that are really there.
std::vector<uint8_t> ReadData(Stream& s, uint32_t length) {
  std::vector<uint8_t> data;
  while (data.size() < length) {
    const std::size_t n = std::min<std::size_t>(kPiece, length - data.size());
    const std::size_t at = data.size();
    data.resize(at + n);
    s.ReadBytes(data.data() + at, n);
  }
  return data;
}

// Reads the chunks after the signature to the end of IEND into `png` (signature included).
// False as soon as a chunk is refused; a stream that ends early throws out of here.
bool ReadChunks(Stream& s, std::vector<uint8_t>& png, Header* h) {
  png.assign(kSignature, kSignature + 8);
  for (bool first = true;; first = false) {
    uint8_t head[8];
    s.ReadBytes(head, 8);
    const uint32_t length = Big32(head);
    if (length > kMaxLength || !IsLetter(head[4]) || !IsLetter(head[5]) || !IsLetter(head[6]) ||
        !IsLetter(head[7]))
      return false;
    std::vector<uint8_t> data = ReadData(s, length);
    uint8_t crc[4];
    s.ReadBytes(crc, 4);
    const bool critical = (head[4] & 0x20) == 0;
    if (Crc(Crc(0, head + 4, 4), data.data(), data.size()) != Big32(crc)) {
      if (critical) return false;
      continue;
    }
    const bool ihdr = std::memcmp(head + 4, "IHDR", 4) == 0;
    if (first != ihdr || (ihdr && !ValidHeader(data, h))) return false;
    if (std::memcmp(head + 4, "tRNS", 4) == 0) h->trns = true;
    png.insert(png.end(), head, head + 8);
    png.insert(png.end(), data.begin(), data.end());
    png.insert(png.end(), crc, crc + 4);
    if (std::memcmp(head + 4, "IEND", 4) == 0) return true;
  }
}

// Copies the codec's RGBA into a pixmap of the format the header calls for.
Ref<Pixmap> FromRgba(const std::vector<uint8_t>& rgba, const Header& h) {
  const PixelFormat f = FormatFor(h);
  Ref<Pixmap> p = CreatePixmap(int(h.width), int(h.height), f);
  if (!p || p->Width() != int(h.width) || p->Height() != int(h.height)) return nullptr;
  const int bpp = BytesPerPixel(f);
  for (uint32_t y = 0; y < h.height; ++y) {
    const uint8_t* in = &rgba[std::size_t(y) * h.width * 4];
    uint8_t* out = p->Row(int(y));
    for (uint32_t x = 0; x < h.width; ++x, in += 4, out += bpp) std::memcpy(out, in, std::size_t(bpp));
  }
  return p;
}

}  // namespace

Ref<Pixmap> ReadPngStream(Stream& s) {
  uint8_t sig[8];
  s.ReadBytes(sig, 8);
  if (std::memcmp(sig, kSignature, 8) != 0) return nullptr;
  std::vector<uint8_t> png;
  Header h;
  if (!ReadChunks(s, png, &h)) return nullptr;
  if (!PixmapFits(h.width, h.height, FormatFor(h))) return nullptr;
  // NOTE: the codec's RGBA can be four times the pixmap; on wasm32 that may not even fit a size_t.
  const uint64_t staging = uint64_t(h.width) * h.height * 4;
  if (staging > std::numeric_limits<std::size_t>::max()) return nullptr;
  try {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(staging));
    if (!orbivane_png_decode(png.data(), png.size(), rgba.data(), int(h.width), int(h.height))) return nullptr;
    return FromRgba(rgba, h);
  } catch (const std::bad_alloc&) {
    return nullptr;  // a size the pixmap allows but this memory cannot hold
  }
}

// NOTE: the browser's codec picks its own row filters; filtered is a hint it does not take.
bool WritePngStream(Stream& s, const Pixmap& p, int level, bool /*filtered*/) {
  level = level < 0 ? 0 : level > 9 ? 9 : level;
  if (p.Width() <= 0 || p.Height() <= 0) return false;
  int type = 6, channels = 4;
  const PixelFormat f = p.Format();
  if (f == PixelFormat::I8) type = 0, channels = 1;
  if (f == PixelFormat::RGB888 || f == PixelFormat::BGR888) type = 2, channels = 3;
  // Tight rows in the codec's order: RGB(A), grey; A8 becomes white with its alpha.
  std::vector<uint8_t> rows(std::size_t(p.Width()) * p.Height() * channels);
  uint8_t* out = rows.data();
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      const uint32_t argb = p.ReadPixel(x, y);
      const uint8_t px[4] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
      if (type == 0) *out++ = px[0];
      else out = std::copy(px, px + channels, out);
    }
  const int n = orbivane_png_encode(rows.data(), p.Width(), p.Height(), type, level);
  if (n < 0) return false;
  std::vector<uint8_t> encoded(static_cast<std::size_t>(n));
  orbivane_png_take(encoded.data());
  s.WriteBytes(encoded.data(), encoded.size());
  s.Flush();
  return true;
}

// The browser's codec writes grey and truecolour only.
bool CanWritePngIndexed(const Pixmap&) { return false; }
bool WritePngStreamIndexed(Stream&, const Pixmap&, int) { return false; }

}  // namespace orbivane
