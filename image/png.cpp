// PNG datastreams through libpng on our Stream.
//
// libpng reports errors by longjmp. Every setjmp lives in a small function (ReadHeader, ReadPixels,
// WriteAll) whose frame and callees hold no C++ object with a destructor, so a longjmp never skips
// one. The stream callbacks never let a C++ exception into libpng's C frames: a failing stream is
// caught inside Io::Read/Write/Flush, remembered, and turned into a png_error; once libpng has been
// cleaned up the remembered exception is rethrown unchanged.
#include "image/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <exception>
#include <vector>

namespace orbivane {
namespace {

constexpr int kMaxSide = 32768;                              // the pixmap's limit per side
constexpr std::size_t kMaxBytes = std::size_t(1) << 30;      // the pixmap's size limit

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
};

// Reads the chunks up to the first IDAT and sets up the transformations. False on a libpng error.
bool ReadHeader(png_structp png, png_infop info, Header* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  int type = png_get_color_type(png, info);
  bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_strip_16(png);
  png_set_expand(png);
  if (type == PNG_COLOR_TYPE_GRAY_ALPHA || (type == PNG_COLOR_TYPE_GRAY && trns))
    png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  h->width = png_get_image_width(png, info);
  h->height = png_get_image_height(png, info);
  h->colour_type = png_get_color_type(png, info);
  h->bit_depth = png_get_bit_depth(png, info);
  return true;
}

// Decodes every row and reads on to the end of IEND. False on a libpng error.
bool ReadPixels(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

bool WriteAll(png_structp png, png_infop info, png_uint_32 w, png_uint_32 h, int type, int level,
              bool bgr, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, w, h, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (bgr) png_set_bgr(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

PixelFormat FormatFor(const Header& h, bool* ok) {
  *ok = h.bit_depth == 8;
  switch (h.colour_type) {
    case PNG_COLOR_TYPE_GRAY: return PixelFormat::I8;
    case PNG_COLOR_TYPE_RGB: return PixelFormat::RGB888;
    case PNG_COLOR_TYPE_RGB_ALPHA: return PixelFormat::RGBA8888;
    default: *ok = false; return PixelFormat::RGBA8888;
  }
}

// Creates the pixmap that receives the rows, or nullptr when it would exceed the pixmap's limits.
Ref<Pixmap> TargetFor(const Header& h, PixelFormat f) {
  if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide) return nullptr;
  std::size_t bytes = std::size_t(h.width) * h.height * BytesPerPixel(f);
  if (bytes > kMaxBytes) return nullptr;
  Ref<Pixmap> p = CreatePixmap(int(h.width), int(h.height), f);
  if (!p || p->Width() != int(h.width) || p->Height() != int(h.height)) return nullptr;
  return p;
}

std::vector<png_bytep> RowPointers(Pixmap& p) {
  std::vector<png_bytep> rows(std::size_t(p.Height()));
  for (int y = 0; y < p.Height(); ++y) rows[std::size_t(y)] = p.Row(y);
  return rows;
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
    Header hdr{};
    if (ReadHeader(h.png, h.info, &hdr)) {
      bool ok = false;
      PixelFormat f = FormatFor(hdr, &ok);
      Ref<Pixmap> p = ok ? TargetFor(hdr, f) : nullptr;
      if (p) {
        std::vector<png_bytep> rows = RowPointers(*p);
        if (ReadPixels(h.png, h.info, rows.data())) result = p;
      }
    }
  }
  if (io.failure) std::rethrow_exception(io.failure);
  return result;
}

bool WritePngStream(Stream& s, const Pixmap& p, int level) {
  level = level < 0 ? 0 : level > 9 ? 9 : level;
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

  Io io{&s, nullptr};
  bool ok = false;
  {
    WriteHandle h;
    if (!h.png || !h.info) return false;
    png_set_write_fn(h.png, &io, WriteCallback, FlushCallback);
    ok = WriteAll(h.png, h.info, png_uint_32(src->Width()), png_uint_32(src->Height()), type, level,
                  bgr, rows.data());
  }
  if (io.failure) std::rethrow_exception(io.failure);
  return ok;
}

}  // namespace orbivane
