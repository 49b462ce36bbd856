/*
 * Does integer vector and rectangle arithmetic and reads and writes both as stream records. A
 * rectangle is two vector records back to back, each with its own count, so they must be read in
 * the order they were written.
 */
#include "geometry/geometry.h"

#include <cmath>

namespace orbivane {

float Vector::Magnitude() const {
  // NOTE: the sum of squares wraps in 32 bits by design; unsigned arithmetic keeps it defined.
  uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y), uz = static_cast<uint32_t>(z);
  // With x = 65536 alone the square is 2^32, which wraps to 0 and gives magnitude 0; a sum that
  // wraps negative gives NaN.
  int32_t sum = static_cast<int32_t>(ux * ux + uy * uy + uz * uz);
  return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

String Vector::ToString() const {
  return IntToString(x) + u"," + IntToString(y) + u"," + IntToString(z);
}

int Vector::Sort(const Vector& a, const Vector& b) {
  return a.Magnitude() >= b.Magnitude() ? 1 : -1;
}

int Vector::write(Stream& s) const {
  // Counts up to the last non-zero component, so a zero before it is still written: (0, 5, 0)
  // stores 2, then 0 and 5.
  int n = z != 0 ? 3 : y != 0 ? 2 : x != 0 ? 1 : 0;
  s.WriteByte(n);
  const int32_t c[3] = {x, y, z};
  for (int i = 0; i < n; ++i) s.WriteInt(c[i]);
  return 0;
}

Vector Vector::read(Stream& s) {
  int n = s.ReadByte();
  Vector v;
  // Components past the count keep their default 0, which restores what write left out.
  if (n > 0) v.x = s.ReadInt();
  if (n > 1) v.y = s.ReadInt();
  if (n > 2) v.z = s.ReadInt();
  return v;
}

namespace {
// Edge sums in 64 bits: the comparisons stay exact for every int32 input.
int64_t End(int32_t a, int32_t len) { return static_cast<int64_t>(a) + len; }
}  // namespace

int rect::Overlaps(const rect& o) const {
  if (pos.x > End(o.pos.x, o.size.x) || o.pos.x > End(pos.x, size.x)) return 0;
  if (pos.y > End(o.pos.y, o.size.y) || o.pos.y > End(pos.y, size.y)) return 0;
  return 1;
}

int rect::ContainsPoint(const Vector& v) const { return Contains(v.x, v.y); }

int rect::Contains(int32_t px, int32_t py) const {
  return pos.x <= px && px <= End(pos.x, size.x) && pos.y <= py && py <= End(pos.y, size.y) ? 1 : 0;
}

int rect::write(Stream& s) const {
  pos.write(s);
  size.write(s);
  return 0;
}

rect rect::read(Stream& s) {
  rect r;
  r.pos = Vector::read(s);
  r.size = Vector::read(s);
  return r;
}

}  // namespace orbivane
