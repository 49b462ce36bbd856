// PNG datastreams through libpng on our Stream.
//
// libpng reports errors by longjmp. Every setjmp lives in a small function (ReadHeader, ReadRows,
// WriteAll) whose frame and callees hold no C++ object with a destructor, so a longjmp never skips
// one. The stream callbacks never let a C++ exception into libpng's C frames: a failing stream is
// caught inside Io::Read/Write/Flush, remembered, and turned into a png_error; once libpng has been
// cleaned up the remembered exception is rethrown unchanged.
#include "image/png.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orbivane {
namespace {

constexpr int kMaxSide = 32768;                    // the pixmap's limit per side
// The most one chunk other than the image data may make libpng allocate (a text, a palette, a
// colour profile), and the most a compressed text may inflate to. A longer chunk is an error.
constexpr png_alloc_size_t kMaxChunk = png_alloc_size_t(8) << 20;
constexpr std::size_t kFirstStep = std::size_t(1) << 20;  // the decoded rows' first allocation

// A zlib compression level from any int: 0 to 9.
int ZlibLevel(int level) { return std::clamp(level, 0, 9); }

// What the callbacks need: the stream and the first stream failure.
struct Io {
  Stream* stream = nullptr;
  std::exception_ptr failure;

  bool Read(png_bytep data, std::size_t n) noexcept {
    try {
      stream->ReadBytes(data, n);
      return true;
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
  }
  bool Write(png_const_bytep data, std::size_t n) noexcept {
    try {
      stream->WriteBytes(data, n);
      return true;
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
  }
  bool Flush() noexcept {
    try {
      stream->Flush();
      return true;
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
  }
};

Io* IoOf(png_structp png) { return static_cast<Io*>(png_get_io_ptr(png)); }

// png_error is called outside the handlers' try blocks, with nothing left to destroy.
void ReadCallback(png_structp png, png_bytep data, std::size_t n) {
  if (!IoOf(png)->Read(data, n)) png_error(png, "stream");
}
void WriteCallback(png_structp png, png_bytep data, std::size_t n) {
  if (!IoOf(png)->Write(data, n)) png_error(png, "stream");
}
void FlushCallback(png_structp png) {
  if (!IoOf(png)->Flush()) png_error(png, "stream");
}

// Errors go back to the setjmp quietly; warnings are dropped.
void ErrorCallback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void WarningCallback(png_structp, png_const_charp) {}

struct Header {
  png_uint_32 width, height;
  int colour_type;
  int bit_depth;
  int channels;     // bytes per decoded pixel
  bool interlaced;  // Adam7: the rows come pass by pass, each pass a smaller image
  // An indexed image's rows come from libpng as packed indices, and are expanded here: index i
  // becomes colours[i] (black past the palette, alpha 255 past the tRNS entries, as libpng's own
  // expansion does), in a quarter of the time.
  int index_depth = 0;       // bits per index; 0 for the other colour types
  std::size_t index_bytes = 0;  // bytes of one row of indices
  std::array<std::array<uint8_t, 4>, 256> colours{};
};

// The palette and tRNS entries as the colours of the 256 possible indices.
void TakePalette(png_structp png, png_infop info, bool trns, Header* h) {
  png_colorp palette = nullptr;
  png_bytep alpha = nullptr;
  int colours = 0, alphas = 0;
  png_get_PLTE(png, info, &palette, &colours);
  if (trns) png_get_tRNS(png, info, &alpha, &alphas, nullptr);
  for (int i = 0; i < 256; ++i) {
    const png_color c = i < colours ? palette[i] : png_color{0, 0, 0};
    h->colours[std::size_t(i)] = {c.red, c.green, c.blue, i < alphas ? alpha[i] : png_byte(255)};
  }
}

// Reads the chunks up to the first IDAT and sets up the transformations. False on a libpng error.
// NOTE: libpng's own interlace handling would need the whole image in memory before the first
// row; without it an interlaced image comes as its seven passes, gathered by DecodedRows.
bool ReadHeader(png_structp png, png_infop info, Header* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  int type = png_get_color_type(png, info);
  bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) TakePalette(png, info, trns, h);
  else png_set_expand(png);
  if (type == PNG_COLOR_TYPE_GRAY_ALPHA || (type == PNG_COLOR_TYPE_GRAY && trns))
    png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  h->width = png_get_image_width(png, info);
  h->height = png_get_image_height(png, info);
  h->colour_type = png_get_color_type(png, info);
  h->bit_depth = png_get_bit_depth(png, info);
  h->channels = png_get_channels(png, info);
  h->interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  if (type == PNG_COLOR_TYPE_PALETTE) {
    h->index_depth = h->bit_depth;
    h->index_bytes = png_get_rowbytes(png, info);
    h->colour_type = trns ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    h->bit_depth = 8;
    h->channels = trns ? 4 : 3;
  }
  return true;
}

// cols palette indices of D bits, packed most significant first, as pixels of N bytes.
template <int N, int D>
void ExpandIndices(const uint8_t* in, png_uint_32 cols, const Header& h, uint8_t* out) {
  constexpr int kPerByte = 8 / D;
  constexpr unsigned kMask = (1u << D) - 1u;
  for (png_uint_32 x = 0; x < cols; x += kPerByte, ++in) {
    const int n = cols - x < kPerByte ? int(cols - x) : kPerByte;
    for (int k = 0; k < n; ++k, out += N)
      std::memcpy(out, h.colours[unsigned(*in) >> (8 - D * (k + 1)) & kMask].data(), N);
  }
}

template <int N>
void ExpandIndices(const uint8_t* in, png_uint_32 cols, const Header& h, uint8_t* out) {
  switch (h.index_depth) {
    case 1: return ExpandIndices<N, 1>(in, cols, h, out);
    case 2: return ExpandIndices<N, 2>(in, cols, h, out);
    case 4: return ExpandIndices<N, 4>(in, cols, h, out);
    default: return ExpandIndices<N, 8>(in, cols, h, out);
  }
}

// The size of pass p (0..6) of an interlaced image; the whole image as pass 0 otherwise.
png_uint_32 PassCols(const Header& h, int p) {
  return h.interlaced ? PNG_PASS_COLS(h.width, p) : p == 0 ? h.width : 0;
}
png_uint_32 PassRows(const Header& h, int p) {
  return h.interlaced ? PNG_PASS_ROWS(h.height, p) : p == 0 ? h.height : 0;
}

// The decoded rows, in memory that grows with them: a header that declares a huge image costs
// nothing until its data delivers the rows. A plain image's rows land at the pixmap's pitch, ready
// to be adopted; an interlaced image's passes are packed one after another and spread out once
// all of them have arrived.
class DecodedRows {
 public:
  DecodedRows(const Header& h, std::size_t pitch)
      : h_(h), pitch_(pitch), total_(pitch * h.height) {
    if (h.index_depth) scratch_.resize(h.index_bytes);
    else if (h.interlaced) scratch_.resize(std::size_t(h.width) * std::size_t(h.channels));
  }

  // Where libpng writes the next row (it writes the image's full width even for a pass row).
  png_bytep Slot() { return h_.interlaced || h_.index_depth ? scratch_.data() : Append(pitch_); }
  // Keeps the row just written, cols pixels wide.
  void Keep(png_uint_32 cols) {
    const std::size_t n = std::size_t(cols) * std::size_t(h_.channels);
    if (h_.index_depth) {
      uint8_t* out = Append(h_.interlaced ? n : pitch_);
      if (h_.channels == 4) ExpandIndices<4>(scratch_.data(), cols, h_, out);
      else ExpandIndices<3>(scratch_.data(), cols, h_, out);
    } else if (h_.interlaced) {
      std::memcpy(Append(n), scratch_.data(), n);
    }
  }
  // Every row at the pixmap's pitch, top to bottom.
  std::vector<uint8_t> Image() { return h_.interlaced ? Spread() : std::move(bytes_); }

 private:
  // Room for n more bytes. The capacity doubles, from at most kFirstStep up to the whole image.
  png_bytep Append(std::size_t n) {
    const std::size_t need = bytes_.size() + n;
    if (need > bytes_.capacity())
      bytes_.reserve(std::max(need, std::min(total_, std::max(2 * bytes_.capacity(), kFirstStep))));
    bytes_.resize(need);
    return bytes_.data() + need - n;
  }

  // The passes' pixels put where they belong (Adam7).
  std::vector<uint8_t> Spread() const {
    std::vector<uint8_t> out(total_);
    const std::size_t ch = std::size_t(h_.channels);
    const uint8_t* src = bytes_.data();
    for (int p = 0; p < PNG_INTERLACE_ADAM7_PASSES; ++p) {
      const png_uint_32 cols = PassCols(h_, p), rows = PassRows(h_, p);
      if (cols == 0) continue;
      for (png_uint_32 r = 0; r < rows; ++r) {
        uint8_t* row = out.data() + std::size_t(PNG_ROW_FROM_PASS_ROW(r, p)) * pitch_;
        for (png_uint_32 c = 0; c < cols; ++c, src += ch)
          std::memcpy(row + std::size_t(PNG_COL_FROM_PASS_COL(c, p)) * ch, src, ch);
      }
    }
    return out;
  }

  Header h_;
  std::size_t pitch_, total_;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> scratch_;
};

// Decodes every row, pass by pass, and reads on to the end of IEND. False on a libpng error.
// libpng skips the passes that hold no pixel, and so does this loop.
bool ReadRows(png_structp png, png_infop info, const Header* h, DecodedRows* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int p = 0; p < PNG_INTERLACE_ADAM7_PASSES; ++p) {
    const png_uint_32 cols = PassCols(*h, p), n = PassRows(*h, p);
    if (cols == 0) continue;
    for (png_uint_32 r = 0; r < n; ++r) {
      png_read_row(png, rows->Slot(), nullptr);
      rows->Keep(cols);
    }
  }
  png_read_end(png, info);
  return true;
}

// What WriteAll stores: the IHDR's fields, the palette and transparency of an indexed image.
struct Layout {
  png_uint_32 width = 0, height = 0;
  int depth = 8, type = PNG_COLOR_TYPE_RGB_ALPHA, level = 9;
  bool bgr = false, filtered = true;
  const png_color* palette = nullptr;  // indexed colour only
  int colours = 0;
  const png_byte* alpha = nullptr;     // the tRNS entries, when there is one
  int alphas = 0;
};

bool WriteAll(png_structp png, png_infop info, const Layout& l, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_compression_level(png, l.level);
  if (!l.filtered) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, l.width, l.height, l.depth, l.type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (l.palette) png_set_PLTE(png, info, l.palette, l.colours);
  if (l.alpha) png_set_tRNS(png, info, l.alpha, l.alphas, nullptr);
  png_write_info(png, info);
  if (l.bgr) png_set_bgr(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

PixelFormat FormatFor(const Header& h, bool* ok) {
  PixelFormat f = PixelFormat::RGBA8888;
  *ok = h.bit_depth == 8;
  switch (h.colour_type) {
    case PNG_COLOR_TYPE_GRAY: f = PixelFormat::I8; break;
    case PNG_COLOR_TYPE_RGB: f = PixelFormat::RGB888; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: break;
    default: *ok = false;
  }
  *ok = *ok && h.channels == BytesPerPixel(f);
  return f;
}

// Owns the libpng structures of one read or write.
struct ReadHandle {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ReadHandle() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
    if (png) info = png_create_info_struct(png);
  }
  ~ReadHandle() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteHandle {
  png_structp png = nullptr;
  png_infop info = nullptr;
  WriteHandle() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
    if (png) info = png_create_info_struct(png);
  }
  ~WriteHandle() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// One datastream of the rows as laid out; libpng's failure is false, the stream's is rethrown.
bool Write(Stream& s, const Layout& l, png_bytepp rows) {
  Io io{&s, nullptr};
  bool ok = false;
  {
    WriteHandle h;
    if (!h.png || !h.info) return false;
    png_set_write_fn(h.png, &io, WriteCallback, FlushCallback);
    ok = WriteAll(h.png, h.info, l, rows);
  }
  if (io.failure) std::rethrow_exception(io.failure);
  return ok;
}

// An image as palette indices: its colours in order of first appearance, each colour's alpha (the
// tRNS entries, cut after the last one below 255 but never empty), and its rows packed at depth.
struct Indexed {
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;
  int depth = 8;
  std::vector<std::vector<png_byte>> rows;
};

// The palette (colours in order of first appearance) and, when indices is given, the palette
// index of every pixel, row by row; false past 256 colours.
bool IndexPixels(const Pixmap& p, Indexed* ix, std::vector<uint8_t>* indices) {
  if (p.Format() != PixelFormat::RGB888 && p.Format() != PixelFormat::RGBA8888) return false;
  if (p.Width() <= 0 || p.Height() <= 0) return false;
  const int bpp = BytesPerPixel(p.Format());
  std::unordered_map<uint32_t, uint8_t> seen;
  uint32_t last = 0;
  uint8_t lastindex = 0;
  if (indices) indices->reserve(std::size_t(p.Width()) * std::size_t(p.Height()));
  for (int y = 0; y < p.Height(); ++y) {
    const uint8_t* px = p.Row(y);
    for (int x = 0; x < p.Width(); ++x, px += bpp) {
      const uint32_t c = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 |
                         uint32_t(bpp == 4 ? px[3] : 255) << 24;
      if (seen.empty() || c != last) {
        auto [at, added] = seen.try_emplace(c, uint8_t(seen.size()));
        if (added && seen.size() > 256) return false;
        if (added) {
          ix->palette.push_back(png_color{px[0], px[1], px[2]});
          ix->alpha.push_back(png_byte(c >> 24));
        }
        last = c;
        lastindex = at->second;
      }
      if (indices) indices->push_back(lastindex);
    }
  }
  return true;
}

// The image as an indexed one, rows packed; none when it cannot be one.
std::optional<Indexed> IndexColours(const Pixmap& p) {
  Indexed ix;
  std::vector<uint8_t> indices;
  if (!IndexPixels(p, &ix, &indices)) return std::nullopt;
  while (ix.alpha.size() > 1 && ix.alpha.back() == 255) ix.alpha.pop_back();
  const std::size_t n = ix.palette.size();
  ix.depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  const std::size_t w = std::size_t(p.Width()), perbyte = std::size_t(8 / ix.depth);
  ix.rows.assign(std::size_t(p.Height()), std::vector<png_byte>((w + perbyte - 1) / perbyte));
  const uint8_t* index = indices.data();
  for (auto& row : ix.rows)
    for (std::size_t x = 0; x < w; ++x)
      row[x / perbyte] |= png_byte(*index++ << (8 - std::size_t(ix.depth) * (x % perbyte + 1)));
  return ix;
}

}  // namespace

Ref<Pixmap> ReadPngStream(Stream& s) {
  png_byte sig[8];
  s.ReadBytes(sig, 8);
  if (png_sig_cmp(sig, 0, 8) != 0) return nullptr;

  Io io{&s, nullptr};
  Ref<Pixmap> result;
  {
    ReadHandle h;
    if (!h.png || !h.info) return nullptr;
    png_set_read_fn(h.png, &io, ReadCallback);
    png_set_user_limits(h.png, kMaxSide, kMaxSide);
    // NOTE: a benign error is one libpng would otherwise pass to the warning callback and carry on
    // after, a chunk longer than the limit among them (it then allocates it anyway).
    png_set_benign_errors(h.png, 0);
    png_set_chunk_malloc_max(h.png, kMaxChunk);
    Header hdr{};
    if (ReadHeader(h.png, h.info, &hdr)) {
      bool ok = false;
      PixelFormat f = FormatFor(hdr, &ok);
      // NOTE: nothing of the image's size is allocated before its rows arrive (DecodedRows).
      if (ok && PixmapFits(hdr.width, hdr.height, f)) {
        DecodedRows rows(hdr, std::size_t(PixmapPitch(hdr.width, f)));
        if (ReadRows(h.png, h.info, &hdr, &rows))
          result = AdoptPixmap(int(hdr.width), int(hdr.height), f, rows.Image());
      }
    }
  }
  if (io.failure) std::rethrow_exception(io.failure);
  return result;
}

bool WritePngStream(Stream& s, const Pixmap& p, int level, bool filtered) {
  level = ZlibLevel(level);
  Ref<Pixmap> converted;
  const Pixmap* src = &p;
  int type = PNG_COLOR_TYPE_RGB_ALPHA;
  bool bgr = false;
  switch (p.Format()) {
    case PixelFormat::I8: type = PNG_COLOR_TYPE_GRAY; break;
    case PixelFormat::RGB888: type = PNG_COLOR_TYPE_RGB; break;
    case PixelFormat::BGR888: type = PNG_COLOR_TYPE_RGB, bgr = true; break;
    case PixelFormat::RGBA8888: break;
    case PixelFormat::BGRA8888: bgr = true; break;
    case PixelFormat::A8: {
      // NOTE: ConvertPixmap wants a Ref; the copy keeps the caller's pixmap untouched.
      converted = ConvertPixmap(std::make_shared<Pixmap>(p), PixelFormat::RGBA8888);
      if (!converted) return false;
      src = converted.get();
      break;
    }
  }
  // libpng refuses an empty image; so do we, before writing a byte.
  if (src->Width() <= 0 || src->Height() <= 0) return false;

  std::vector<png_bytep> rows(std::size_t(src->Height()));
  for (int y = 0; y < src->Height(); ++y) rows[std::size_t(y)] = const_cast<png_bytep>(src->Row(y));
  Layout l;
  l.width = png_uint_32(src->Width());
  l.height = png_uint_32(src->Height());
  l.type = type;
  l.level = level;
  l.bgr = bgr;
  l.filtered = filtered;
  return Write(s, l, rows.data());
}

bool CanWritePngIndexed(const Pixmap& p) {
  Indexed palette;
  return IndexPixels(p, &palette, nullptr);
}

bool WritePngStreamIndexed(Stream& s, const Pixmap& p, int level) {
  std::optional<Indexed> ix = IndexColours(p);
  if (!ix) return false;
  std::vector<png_bytep> rows(ix->rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = ix->rows[y].data();
  Layout l;
  l.width = png_uint_32(p.Width());
  l.height = png_uint_32(p.Height());
  l.depth = ix->depth;
  l.type = PNG_COLOR_TYPE_PALETTE;
  l.level = ZlibLevel(level);
  l.filtered = false;
  l.palette = ix->palette.data();
  l.colours = int(ix->palette.size());
  if (p.Format() == PixelFormat::RGBA8888) {
    l.alpha = ix->alpha.data();
    l.alphas = int(ix->alpha.size());
  }
  return Write(s, l, rows.data());
}

}  // namespace orbivane
