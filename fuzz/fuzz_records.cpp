// The Vector, rect and Key stream records on arbitrary bytes: every record either reads or raises
// the stream's read error, consumes exactly its own bytes, and what reads writes back to the same
// value (a Key, whose record has one form only, to the same bytes).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "geometry/geometry.h"
#include "input/keys.h"

using namespace orbivane;

namespace {

// Bytes of a Vector record whose count byte is n.
std::size_t VectorRecordSize(uint8_t n) { return 1 + 4 * std::size_t(n < 3 ? n : 3); }

void CheckVector(const uint8_t* data, MemoryStream& in) {
  const std::size_t start = in.Pos();
  Vector v = Vector::read(in);
  FUZZ_CHECK(in.Pos() - start == VectorRecordSize(data[start]), "a Vector record's length");
  MemoryStream out;
  v.write(out);
  FUZZ_CHECK(out.Bytes().size() <= in.Pos() - start, "a written Vector is never longer");
  FUZZ_CHECK(Vector::read(out) == v, "a Vector reads back as written");
  (void)v.Magnitude();
  (void)Vector::Sort(v, Vector{});
  FUZZ_CHECK(!v.ToString().empty(), "ToString");
}

void CheckRect(const uint8_t* data, MemoryStream& in) {
  const std::size_t start = in.Pos();
  rect r = rect::read(in);
  const std::size_t first = VectorRecordSize(data[start]);
  FUZZ_CHECK(in.Pos() - start == first + VectorRecordSize(data[start + first]),
             "a rect record is two Vector records");
  MemoryStream out;
  r.write(out);
  FUZZ_CHECK(rect::read(out) == r, "a rect reads back as written");
  // The edge tests add position and size: they must not overflow whatever was stored.
  FUZZ_CHECK(r.Overlaps(r) == (r.size.x >= 0 && r.size.y >= 0), "a rect overlaps itself unless negative");
  FUZZ_CHECK(r.Contains(r.pos.x, r.pos.y) == (r.size.x >= 0 && r.size.y >= 0),
             "a rect holds its corner unless negative");
  (void)r.ContainsPoint(r.size);
}

void CheckKey(const uint8_t* data, MemoryStream& in) {
  const std::size_t start = in.Pos();
  Ref<Key> k = Key::read(in);
  const std::size_t used = in.Pos() - start;
  FUZZ_CHECK(used == 8 + 2 * std::size_t(k->keys.Count()), "a Key record is 8 + 2n bytes");
  FUZZ_CHECK(k->currentdelay == -1 && k->mindelay == 8 && k->delaymod == 1.0,
             "the unstored fields take their defaults");
  for (const Ref<control_key>& c : k->keys)
    FUZZ_CHECK(c->lastms == 0 && c->init == 1, "a read control is armed");
  MemoryStream out;
  k->write(out);
  FUZZ_CHECK(out.Bytes().size() == used && std::memcmp(out.Bytes().data(), data + start, used) == 0,
             "a Key writes back the bytes it was read from");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream in(data, size);
  try {
    // Each record is preceded by a byte that picks its kind.
    while (!in.Eof()) {
      switch (in.ReadByte() % 3) {
        case 0: CheckVector(data, in); break;
        case 1: CheckRect(data, in); break;
        default: CheckKey(data, in); break;
      }
    }
  } catch (const StreamError& e) {
    FUZZ_CHECK(std::string(e.what()) == kReadError, "the one read error");
  }
  return 0;
}
