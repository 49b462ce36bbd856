// geometry: Vector, a triple of 32-bit integers (a point, a size, a layout box or a measured text
// extent), and rect, an axis-aligned rectangle of two Vectors. Both are values and both have a
// compact little-endian stream record.
// Not here: anything floating-point or any drawing.
//
//   Vector box = Vector::Create(120, 0, 0);           // wrap at 120 px, no height or length limit
//   rect r = rect::Create(10, 20, 30, 40);
//   if (r.Contains(15, 25)) ...
//   box.write(*stream);  Vector back = Vector::read(*stream);
//
// Error convention: a stream that ends inside a record throws StreamError out of read.
// Threads: values with no shared state: any thread, each object from one thread at a time.
#pragma once

#include <cstdint>

#include "../runtime/stream.h"
#include "../runtime/strings.h"

namespace orbivane {

struct Vector {
  int32_t x = 0, y = 0, z = 0;

  static Vector Create(int32_t x, int32_t y, int32_t z) { return Vector{x, y, z}; }
  Vector Copy() const { return *this; }
  // Square root of x*x + y*y + z*z, the sum formed in wrapping 32-bit arithmetic (large
  // components give a meaningless but defined result).
  float Magnitude() const;
  // "x,y,z" in decimal, e.g. "3,-4,0".
  String ToString() const;
  // List-sort comparator: 1 when a.Magnitude() >= b.Magnitude(), else -1; never 0.
  static int Sort(const Vector& a, const Vector& b);

  // Record: count n (u8), then the first n of x, y, z (int32 LE); trailing zeros are left out.
  int write(Stream& s) const;
  // Reads one record; a count above 3 reads exactly three integers.
  static Vector read(Stream& s);

  bool operator==(const Vector&) const = default;
};

struct rect {
  Vector pos;   // left/top corner
  Vector size;  // width, height (a negative size is used as it is)

  static rect Create(int32_t x, int32_t y, int32_t w, int32_t h) {
    return rect{{x, y, 0}, {w, h, 0}};
  }
  // 1 when the rectangles overlap or touch (edges inclusive), else 0.
  int Overlaps(const rect& other) const;
  // 1 when the point lies inside or on the edge, else 0.
  int ContainsPoint(const Vector& v) const;
  int Contains(int32_t px, int32_t py) const;

  // Record: the Vector record of pos, then that of size.
  int write(Stream& s) const;
  static rect read(Stream& s);

  bool operator==(const rect&) const = default;
};

}  // namespace orbivane
