/*
 * Checks the stored byte form of Vector and rect and their basic arithmetic, with memory streams
 * standing in for files. Values are written and compared byte by byte, then read back. What is
 * left in the stream afterwards shows how far a read went, which matters when records follow one
 * another.
 */
#include <gtest/gtest.h>

#include "geometry/geometry.h"

namespace orbivane {
namespace {

std::vector<uint8_t> Bytes(const Vector& v) {
  MemoryStream s;
  v.write(s);
  return s.Bytes();
}

TEST(Vector, RecordBytesLeaveOutTrailingZeros) {
  // A count byte, then that many little-endian 32-bit integers. A zero before the last nonzero
  // component stays: {1, 0, 2} needs count 3, {7, 0, 0} only 1.
  struct Case { Vector v; std::vector<uint8_t> bytes; } cases[] = {
      {{0, 0, 0}, {0x00}},
      {{7, 0, 0}, {0x01, 7, 0, 0, 0}},
      {{0, 5, 0}, {0x02, 0, 0, 0, 0, 5, 0, 0, 0}},
      {{1, 0, 2}, {0x03, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
      {{0, 0, -1}, {0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {{-1, 0, 0}, {0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Bytes(c.v), c.bytes) << ToUtf8(c.v.ToString());
    MemoryStream s(c.bytes);
    EXPECT_EQ(Vector::read(s), c.v) << ToUtf8(c.v.ToString());
    EXPECT_TRUE(s.Eof());
  }
}

TEST(Vector, CountAboveThreeReadsExactlyThreeIntegers) {
  MemoryStream s(std::vector<uint8_t>{7, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xAA});
  EXPECT_EQ(Vector::read(s), (Vector{1, 2, 3}));
  EXPECT_EQ(s.ReadByte(), 0xAA);
}

TEST(Vector, TruncatedRecordRaisesTheStreamError) {
  // No count byte at all, then a count of 2 with only five of its eight bytes.
  for (auto bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{2, 1, 0, 0, 0, 9}}) {
    MemoryStream s(bytes);
    EXPECT_THROW(Vector::read(s), StreamError);
  }
}

TEST(Vector, TextMagnitudeAndSort) {
  EXPECT_EQ(Vector::Create(-12, 0, 345).ToString(), u"-12,0,345");
  EXPECT_EQ(Vector::Create(3, -4, 0).Magnitude(), 5.0f);
  Vector a{1, 2, 3};
  // Equal vectors give 1, not 0.
  EXPECT_EQ(Vector::Sort(a, a), 1);
  EXPECT_EQ(Vector::Sort({1, 0, 0}, {2, 0, 0}), -1);
  // Huge components wrap; any result is fine as long as nothing fails.
  (void)Vector::Create(INT32_MAX, INT32_MIN, 40000).Magnitude();
}

TEST(Rect, RecordAndTests) {
  MemoryStream s;
  rect::Create(10, 20, 0, 0).write(s);
  // Position (10, 20) takes count 2; the zero size is the single last byte, which the cut record
  // lacks.
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{2, 10, 0, 0, 0, 20, 0, 0, 0, 0}));
  EXPECT_EQ(rect::read(s), rect::Create(10, 20, 0, 0));
  MemoryStream cut(std::vector<uint8_t>{2, 10, 0, 0, 0, 20, 0, 0, 0});
  EXPECT_THROW(rect::read(cut), StreamError);

  rect a = rect::Create(0, 0, 10, 10);
  // Edges are inclusive: 0 + 10 touches 10.
  EXPECT_EQ(a.Overlaps(rect::Create(10, 10, 5, 5)), 1);
  EXPECT_EQ(a.Overlaps(rect::Create(11, 0, 5, 5)), 0);
  EXPECT_EQ(rect::Create(5, 5, 0, 0).Overlaps(a), 1);
  EXPECT_EQ(a.Contains(10, 10), 1);
  EXPECT_EQ(a.Contains(11, 0), 0);
  EXPECT_EQ(a.Contains(-1, 0), 0);
  EXPECT_EQ(a.ContainsPoint({0, 0, 0}), 1);
  EXPECT_EQ(rect::Create(0, 0, -1, 5).Contains(0, 0), 0);
  EXPECT_EQ(rect::Create(INT32_MAX, 0, INT32_MAX, 1).Contains(INT32_MAX, 0), 1) << "no wrap";
}

}  // namespace
}  // namespace orbivane
