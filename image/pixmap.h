// pixmap: CPU pixel buffers (Pixmap) in six formats, and images (Image) cut from one into equal
// frames for drawing. Pixels cross this interface as packed ARGB (alpha in bits 24-31, red 16-23,
// green 8-15, blue 0-7).
// Not here: drawing an image on the screen (platform/graphics.h), PNG encoding (png.h).
//
//   Ref<Pixmap> p = CreatePixmap(192, 288, PixelFormat::RGBA8888);
//   WritePixel(p, 3, 4, 0xFF00FF00);
//   Ref<Image> glyphs = LoadAnimImage(p, 12, 18, 0, 256, 0);
//
// Limits: a pixmap's width and height are clamped to 0..32768 and its size to 1 GiB; ReadPixel and
// WritePixel require 0 <= x < width and 0 <= y < height (callers clip; out-of-range calls assert in
// debug builds and do nothing in release builds).
// Threads: no shared state: each pixmap or image from one thread at a time, different ones from any
// threads. Image::gpu belongs to the backend, on its drawing thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "../runtime/list.h"
#include "../runtime/strings.h"

namespace orbivane {

// Named by the byte order of one pixel in memory.
enum class PixelFormat { I8, A8, BGR888, RGB888, BGRA8888, RGBA8888 };

// Bytes per pixel of a format (1, 3 or 4).
int BytesPerPixel(PixelFormat f);

class Pixmap {
 public:
  Pixmap(int width, int height, PixelFormat format, int align = 4);

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  int Pitch() const { return pitch_; }  // bytes per row, a multiple of the alignment
  // The bytes of row y. NOTE: asking for them to change (this overload) counts as a change of the
  // pixmap, whatever is written (see InkBounds).
  uint8_t* Row(int y) {
    ++changes_;
    return data_.data() + static_cast<std::size_t>(y) * pitch_;
  }
  const uint8_t* Row(int y) const { return data_.data() + static_cast<std::size_t>(y) * pitch_; }

  // Packed ARGB of pixel (x, y). Grey: alpha 255, r = g = b = grey; alpha-only: white with that
  // alpha; 24-bit: alpha 255.
  uint32_t ReadPixel(int x, int y) const;
  // Stores packed ARGB at (x, y), converted to the format (grey takes the mean of r, g and b).
  void WritePixel(int x, int y, uint32_t argb);
  // ReadPixel and WritePixel of count pixels from (x, y) to the right, a row at a time: the same
  // values, in one pass over the row's bytes. Pixels outside the pixmap read as 0 and are not
  // written.
  void ReadRow(int x, int y, int count, uint32_t* out) const;
  void WriteRow(int x, int y, int count, const uint32_t* in);

  // The smallest rectangle holding every pixel whose alpha is not 0 (w and h 0 when there is none;
  // the whole pixmap in a format without alpha). Found once and kept until the pixmap next
  // changes, so drawing a glyph cell again costs nothing to find its ink.
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  Rect InkBounds() const;

 private:
  int width_, height_;
  PixelFormat format_;
  int pitch_;
  std::vector<uint8_t> data_;
  uint64_t changes_ = 0;                 // moves on with every Row(y) that may write
  mutable uint64_t inkchanges_ = ~uint64_t{0};  // changes_ when ink_ was found
  mutable Rect ink_;

  Pixmap(int width, int height, PixelFormat format, int pitch, std::vector<uint8_t> rows);
  friend Ref<Pixmap> AdoptPixmap(int, int, PixelFormat, std::vector<uint8_t>);
};

// Frames of equal size cut from a pixmap, left to right then top to bottom.
class Image {
 public:
  // The frames, each its own RGBA pixmap of Width() x Height().
  std::vector<Ref<Pixmap>> frames;
  // The frames laid out as a sheet (RGBA), for the renderer: frame i at FrameX(i), FrameY(i).
  Ref<Pixmap> sheet;
  int columns = 1;  // frames per sheet row
  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameX(int i) const { return (i % columns) * width_; }
  int FrameY(int i) const { return (i / columns) * height_; }

  // Renderer data (a texture); owned by the backend that made it, opaque to everyone else.
  mutable std::shared_ptr<void> gpu;

 private:
  friend Ref<Image> LoadAnimImage(const Ref<Pixmap>&, int, int, int, int, int);
  int width_ = 0, height_ = 0;
};

// ---- pixmaps -------------------------------------------------------------------------------
Ref<Pixmap> CreatePixmap(int width, int height, PixelFormat format, int align = 4);
// True when a pixmap of width x height in the format (rows aligned to 4) is made at that size:
// both sides 1..32768 and at most 1 GiB; CreatePixmap clamps anything else.
bool PixmapFits(int64_t width, int64_t height, PixelFormat format);
// Bytes per row of a pixmap of that width and format, rows aligned to 4 bytes.
int64_t PixmapPitch(int64_t width, PixelFormat format);
// A pixmap that takes over rows filled in elsewhere (by a decoder, without zeroing them first):
// height rows of PixmapPitch(width, format) bytes. nullptr when PixmapFits refuses the size or
// rows is not exactly that long.
Ref<Pixmap> AdoptPixmap(int width, int height, PixelFormat format, std::vector<uint8_t> rows);
int PixmapWidth(const Ref<Pixmap>& p);
int PixmapHeight(const Ref<Pixmap>& p);
uint8_t* PixmapRow(const Ref<Pixmap>& p, int y);
uint32_t ReadPixel(const Ref<Pixmap>& p, int x, int y);
void WritePixel(const Ref<Pixmap>& p, int x, int y, uint32_t argb);
// A new pixmap of the same size in another format, pixel by pixel through packed ARGB.
Ref<Pixmap> ConvertPixmap(const Ref<Pixmap>& p, PixelFormat format);
// Writes the pixmap as a PNG file at zlib level 0..9; true once the whole file is on the disk in
// place of the old one (WriteStream), false with the old file left as it was.
bool SavePixmapPNG(const Ref<Pixmap>& p, const String& path, int level);

// ---- images --------------------------------------------------------------------------------
// Cuts count frames of cellw x cellh starting at cell first. Cells outside the pixmap come out
// transparent; a cell size of 0 or less gives frames of size 0. flags is accepted and ignored
// (no filtering, no masking). nullptr for a null pixmap or a negative count.
Ref<Image> LoadAnimImage(const Ref<Pixmap>& p, int cellw, int cellh, int first, int count, int flags);
Ref<Pixmap> ImagePixmap(const Ref<Image>& img, int frame);  // nullptr outside 0..count-1
int ImageFrameCount(const Ref<Image>& img);
int ImageWidth(const Ref<Image>& img);   // frame width
int ImageHeight(const Ref<Image>& img);  // frame height

}  // namespace orbivane
