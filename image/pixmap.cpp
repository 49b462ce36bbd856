/*
 * Holds blocks of pixels in several byte layouts and moves between them through a common 32-bit
 * ARGB value: reading builds it from the layout's bytes, writing takes it apart again. Format
 * conversion and the cutting of a picture into animation frames rest on these reads and writes,
 * with a straight byte copy where both sides are RGBA. Rows lie pitch_ bytes apart, which can be
 * more than their pixels need. Sizes are limited before memory is taken: the constructor that
 * allocates shrinks a request that is too large, whereas AdoptPixmap refuses it.
 */
#include "image/pixmap.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "image/png.h"
#include "runtime/stream.h"

namespace orbivane {

int BytesPerPixel(PixelFormat f) {
  switch (f) {
    case PixelFormat::I8:
    case PixelFormat::A8:
      return 1;
    case PixelFormat::BGR888:
    case PixelFormat::RGB888:
      return 3;
    default:
      return 4;
  }
}

namespace {
constexpr int kMaxSide = 32768;
constexpr std::size_t kMaxBytes = std::size_t(1) << 30;
}  // namespace

// Sides out of range are clamped, not refused. The pitch is the row rounded up to a multiple of
// align: 5 pixels of RGB888 take 15 bytes, so an align of 4 gives 16.
Pixmap::Pixmap(int width, int height, PixelFormat format, int align) : format_(format) {
  width_ = std::clamp(width, 0, kMaxSide);
  height_ = std::clamp(height, 0, kMaxSide);
  if (align < 1) align = 1;
  std::size_t row = static_cast<std::size_t>(width_) * BytesPerPixel(format);
  pitch_ = static_cast<int>((row + align - 1) / align * align);
  // The height gives way when the whole would pass 1 GiB: 32768 pixels of RGBA8888 make a pitch of
  // 131072, which leaves at most 8192 rows.
  if (static_cast<std::size_t>(pitch_) * height_ > kMaxBytes) height_ = static_cast<int>(kMaxBytes / std::max(pitch_, 1));
  data_.assign(static_cast<std::size_t>(pitch_) * height_, 0);
}

Pixmap::Pixmap(int width, int height, PixelFormat format, int pitch, std::vector<uint8_t> rows)
    : width_(width), height_(height), format_(format), pitch_(pitch), data_(std::move(rows)) {}

int64_t PixmapPitch(int64_t width, PixelFormat format) {
  return (width * BytesPerPixel(format) + 3) / 4 * 4;
}

bool PixmapFits(int64_t width, int64_t height, PixelFormat format) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  // The sides are bounded first, so this product stays far inside 64 bits: at most 131072 * 32768,
  // which is 2^32.
  return PixmapPitch(width, format) * height <= static_cast<int64_t>(kMaxBytes);
}

// Only rows padded to PixmapPitch are accepted: 5 by 2 pixels of RGB888 need exactly 32 bytes, 16
// a row. Any other length gives null, because row access relies on pitch times height bytes being
// there.
Ref<Pixmap> AdoptPixmap(int width, int height, PixelFormat format, std::vector<uint8_t> rows) {
  if (!PixmapFits(width, height, format)) return nullptr;
  const int64_t pitch = PixmapPitch(width, format);
  if (static_cast<int64_t>(rows.size()) != pitch * height) return nullptr;
  return Ref<Pixmap>(new Pixmap(width, height, format, static_cast<int>(pitch), std::move(rows)));
}

uint32_t Pixmap::ReadPixel(int x, int y) const {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_ && "ReadPixel outside the pixmap");
  // The assert is gone when NDEBUG is defined; this check then makes a stray read give 0 and keeps
  // it inside data_.
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return 0;
  const uint8_t* p = Row(y) + static_cast<std::size_t>(x) * BytesPerPixel(format_);
  auto argb = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; };
  switch (format_) {
    case PixelFormat::I8: return argb(255, p[0], p[0], p[0]);
    case PixelFormat::A8: return argb(p[0], 255, 255, 255);
    case PixelFormat::BGR888: return argb(255, p[2], p[1], p[0]);
    case PixelFormat::RGB888: return argb(255, p[0], p[1], p[2]);
    case PixelFormat::BGRA8888: return argb(p[3], p[2], p[1], p[0]);
    case PixelFormat::RGBA8888: return argb(p[3], p[0], p[1], p[2]);
  }
  return 0;
}

void Pixmap::WritePixel(int x, int y, uint32_t v) {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_ && "WritePixel outside the pixmap");
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  uint8_t* p = Row(y) + static_cast<std::size_t>(x) * BytesPerPixel(format_);
  uint8_t a = v >> 24, r = v >> 16, g = v >> 8, b = v;
  switch (format_) {
    // The sum is formed in int, so three times 255 does not wrap: 765 / 3 is 255 again. Red 30,
    // green 60 and blue 90 are stored as 60.
    case PixelFormat::I8: p[0] = static_cast<uint8_t>((r + g + b) / 3); break;
    case PixelFormat::A8: p[0] = a; break;
    case PixelFormat::BGR888: p[0] = b, p[1] = g, p[2] = r; break;
    case PixelFormat::RGB888: p[0] = r, p[1] = g, p[2] = b; break;
    case PixelFormat::BGRA8888: p[0] = b, p[1] = g, p[2] = r, p[3] = a; break;
    case PixelFormat::RGBA8888: p[0] = r, p[1] = g, p[2] = b, p[3] = a; break;
  }
}

// ---- rows ----------------------------------------------------------------------------------------

namespace {

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// The part of [x, x + count) inside [0, width): its first pixel and how many.
std::pair<int, int> Inside(int x, int count, int width) {
  // The end is formed in 64 bits because x + count may pass the range of int. With x -2, count 5
  // and width 10 the result is first pixel 0 and 3 pixels; a span wholly outside gives a count of
  // 0.
  const int64_t from = std::max<int64_t>(x, 0), to = std::min<int64_t>(int64_t{x} + count, width);
  return {static_cast<int>(from), static_cast<int>(std::max<int64_t>(to - from, 0))};
}

}  // namespace

void Pixmap::ReadRow(int x, int y, int count, uint32_t* out) const {
  if (count <= 0) return;
  // Cleared before the row is checked, so that pixels outside the pixmap come back as 0, also when
  // y misses it altogether.
  std::fill(out, out + count, 0u);
  if (y < 0 || y >= height_) return;
  const auto [from, n] = Inside(x, count, width_);
  // Skips the places of pixels clipped at the left, so that out[i] still stands for x + i: with x
  // -2 the pixmap's first pixel lands in out[2].
  uint32_t* o = out + (from - x);
  const uint8_t* p = Row(y) + static_cast<std::size_t>(from) * BytesPerPixel(format_);
  // The switch sits outside the loops so that the format is chosen once a row. Each case must
  // unpack as ReadPixel does, or the two would disagree on the same pixel.
  switch (format_) {
    case PixelFormat::I8:
      for (int i = 0; i < n; ++i, ++p) o[i] = Argb(255, p[0], p[0], p[0]);
      break;
    case PixelFormat::A8:
      for (int i = 0; i < n; ++i, ++p) o[i] = Argb(p[0], 255, 255, 255);
      break;
    case PixelFormat::BGR888:
      for (int i = 0; i < n; ++i, p += 3) o[i] = Argb(255, p[2], p[1], p[0]);
      break;
    case PixelFormat::RGB888:
      for (int i = 0; i < n; ++i, p += 3) o[i] = Argb(255, p[0], p[1], p[2]);
      break;
    case PixelFormat::BGRA8888:
      for (int i = 0; i < n; ++i, p += 4) o[i] = Argb(p[3], p[2], p[1], p[0]);
      break;
    case PixelFormat::RGBA8888:
      for (int i = 0; i < n; ++i, p += 4) o[i] = Argb(p[3], p[0], p[1], p[2]);
      break;
  }
}

void Pixmap::WriteRow(int x, int y, int count, const uint32_t* in) {
  if (count <= 0 || y < 0 || y >= height_) return;
  const auto [from, n] = Inside(x, count, width_);
  if (n == 0) return;
  // Drops the input meant for pixels left of the pixmap, the counterpart of the shift in ReadRow.
  const uint32_t* v = in + (from - x);
  uint8_t* p = Row(y) + static_cast<std::size_t>(from) * BytesPerPixel(format_);
  auto a = [&](int i) { return static_cast<uint8_t>(v[i] >> 24); };
  auto r = [&](int i) { return static_cast<uint8_t>(v[i] >> 16); };
  auto g = [&](int i) { return static_cast<uint8_t>(v[i] >> 8); };
  auto b = [&](int i) { return static_cast<uint8_t>(v[i]); };
  switch (format_) {
    case PixelFormat::I8:
      for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>((r(i) + g(i) + b(i)) / 3);
      break;
    case PixelFormat::A8:
      for (int i = 0; i < n; ++i) p[i] = a(i);
      break;
    case PixelFormat::BGR888:
      for (int i = 0; i < n; ++i, p += 3) p[0] = b(i), p[1] = g(i), p[2] = r(i);
      break;
    case PixelFormat::RGB888:
      for (int i = 0; i < n; ++i, p += 3) p[0] = r(i), p[1] = g(i), p[2] = b(i);
      break;
    case PixelFormat::BGRA8888:
      for (int i = 0; i < n; ++i, p += 4) p[0] = b(i), p[1] = g(i), p[2] = r(i), p[3] = a(i);
      break;
    case PixelFormat::RGBA8888:
      for (int i = 0; i < n; ++i, p += 4) p[0] = r(i), p[1] = g(i), p[2] = b(i), p[3] = a(i);
      break;
  }
}

// NOTE: only the alpha byte is looked at: in A8 it is the pixel, in the 4-byte formats byte 3.
Pixmap::Rect Pixmap::InkBounds() const {
  // The box of the last scan is kept, and changes_ tells whether the pixels may have altered
  // since. A write that left changes_ as it was would get the old box back.
  if (inkchanges_ == changes_) return ink_;
  Rect r;
  const bool alpha = format_ == PixelFormat::A8 || format_ == PixelFormat::BGRA8888 || format_ == PixelFormat::RGBA8888;
  if (width_ <= 0 || height_ <= 0) {
    r = Rect{};
  } else if (!alpha) {
    // With no alpha to look at, the whole pixmap counts as ink.
    r = Rect{0, 0, width_, height_};
  } else {
    const int step = BytesPerPixel(format_), at = format_ == PixelFormat::A8 ? 0 : 3;
    int x0 = width_, x1 = -1, y0 = height_, y1 = -1;
    for (int y = 0; y < height_; ++y) {
      const uint8_t* p = Row(y) + at;
      int first = 0;
      while (first < width_ && p[first * step] == 0) ++first;
      if (first == width_) continue;
      // The scan from the right needs no bound: it stops at first at the latest, where the alpha
      // is known not to be 0.
      int last = width_ - 1;
      while (p[last * step] == 0) --last;
      x0 = std::min(x0, first), x1 = std::max(x1, last);
      y0 = std::min(y0, y), y1 = y;
    }
    // x1 is still -1 when no row had ink, and r then keeps its default. The ends are inclusive,
    // hence the + 1: columns 2 to 5 are 4 wide.
    if (x1 >= 0) r = Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  ink_ = r;
  inkchanges_ = changes_;
  return r;
}

// ---- pixmaps -------------------------------------------------------------------------------------

Ref<Pixmap> CreatePixmap(int width, int height, PixelFormat format, int align) {
  return std::make_shared<Pixmap>(width, height, format, align);
}
int PixmapWidth(const Ref<Pixmap>& p) { return p ? p->Width() : 0; }
int PixmapHeight(const Ref<Pixmap>& p) { return p ? p->Height() : 0; }
uint8_t* PixmapRow(const Ref<Pixmap>& p, int y) { return p ? p->Row(y) : nullptr; }
// Unlike the size helpers above, this and WritePixel use p without a null check, so the caller
// must hold a pixmap.
uint32_t ReadPixel(const Ref<Pixmap>& p, int x, int y) { return p->ReadPixel(x, y); }
void WritePixel(const Ref<Pixmap>& p, int x, int y, uint32_t argb) { p->WritePixel(x, y, argb); }

// Each pixel passes through ARGB, so what the target cannot hold is lost: I8 keeps the mean of the
// colours, A8 only the alpha.
Ref<Pixmap> ConvertPixmap(const Ref<Pixmap>& p, PixelFormat format) {
  if (!p) return nullptr;
  auto out = CreatePixmap(p->Width(), p->Height(), format);
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) out->WritePixel(x, y, p->ReadPixel(x, y));
  return out;
}

bool SavePixmapPNG(const Ref<Pixmap>& p, const String& path, int level) {
  if (!p) return false;
  Ref<Stream> s = WriteStream(path);
  if (!s) return false;
  try {
    if (!WritePngStream(*s, *p, level)) return false;  // dropped unclosed: the old file stays
    // Closed inside the try, so that a StreamError thrown while the file is finished also ends in
    // false.
    CloseStream(s);
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

// ---- images --------------------------------------------------------------------------------------

namespace {
// Copies a frame-sized block from src at (sx, sy) to dst at (dx, dy); whole rows for RGBA sources.
void CopyCell(const Pixmap& src, int sx, int sy, Pixmap& dst, int dx = 0, int dy = 0) {
  // Clips at the right and bottom edges only, so the offsets passed in must not be negative.
  const int w = std::min(src.Width() - sx, dst.Width() - dx);
  const int h = std::min(src.Height() - sy, dst.Height() - dy);
  if (w <= 0 || h <= 0) return;
  const bool rows = src.Format() == PixelFormat::RGBA8888 && dst.Format() == PixelFormat::RGBA8888;
  for (int y = 0; y < h; ++y) {
    if (rows) {
      std::memcpy(dst.Row(dy + y) + dx * 4, src.Row(sy + y) + sx * 4, static_cast<std::size_t>(w) * 4);
    } else {
      for (int x = 0; x < w; ++x) dst.WritePixel(dx + x, dy + y, src.ReadPixel(sx + x, sy + y));
    }
  }
}
}  // namespace

Ref<Image> LoadAnimImage(const Ref<Pixmap>& p, int cellw, int cellh, int first, int count, int /*flags*/) {
  if (!p || count < 0) return nullptr;
  auto img = std::make_shared<Image>();
  img->width_ = std::max(cellw, 0);
  img->height_ = std::max(cellh, 0);
  // Only whole cells count: a source 70 pixels wide with 16-pixel cells has 4 columns. A cell side
  // of 0 gives none, which avoids the division and lets no cell be copied.
  const int srccols = img->width_ > 0 ? p->Width() / img->width_ : 0;
  const int srcrows = img->height_ > 0 ? p->Height() / img->height_ : 0;
  img->columns = 16;
  // Rounds up: 17 frames need 2 rows of 16. For a count of 0 the max below still asks for one row.
  const int rows = (count + img->columns - 1) / img->columns;
  img->sheet = CreatePixmap(img->width_ * img->columns, img->height_ * std::max(rows, 1),
                            PixelFormat::RGBA8888);
  img->frames.reserve(count);
  for (int i = 0; i < count; ++i) {
    auto frame = CreatePixmap(img->width_, img->height_, PixelFormat::RGBA8888);
    // 64 bits keep first + i from overflowing. A cell outside the source, a negative one included,
    // leaves its frame transparent but still adds it, so that later frames keep their numbers.
    int64_t cell = static_cast<int64_t>(first) + i;
    if (srccols > 0 && cell >= 0 && cell < static_cast<int64_t>(srccols) * srcrows) {
      // Cells are numbered row by row: with 4 columns of 16 pixels, cell 6 starts at x 32 in the
      // second row.
      int sx = static_cast<int>(cell % srccols) * img->width_;
      int sy = static_cast<int>(cell / srccols) * img->height_;
      CopyCell(*p, sx, sy, *frame);
      CopyCell(*frame, 0, 0, *img->sheet, img->FrameX(i), img->FrameY(i));
    }
    img->frames.push_back(frame);
  }
  return img;
}

Ref<Pixmap> ImagePixmap(const Ref<Image>& img, int frame) {
  if (!img || frame < 0 || frame >= static_cast<int>(img->frames.size())) return nullptr;
  return img->frames[frame];
}
int ImageFrameCount(const Ref<Image>& img) { return img ? static_cast<int>(img->frames.size()) : 0; }
int ImageWidth(const Ref<Image>& img) { return img ? img->Width() : 0; }
int ImageHeight(const Ref<Image>& img) { return img ? img->Height() : 0; }

}  // namespace orbivane
