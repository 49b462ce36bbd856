// The editing helpers of strings: inserting and removing characters, counting occurrences,
// padding. Every index is checked against the string, in 64 bits, so no argument reads outside it.
#include "runtime/strings.h"

#include <algorithm>

#include "runtime/arith.h"

namespace orbivane {

namespace {

// The removal rules on a 0-based start, in 64 bits so that no argument can overflow.
String RemoveRange64(const String& s, int64_t start, int64_t count) {
  const int64_t len = static_cast<int64_t>(s.size());
  if (start + count < 0 || start >= len) return s;
  if (start < 0) {
    count += start;
    start = 0;
  }
  if (start + count > len) count = len - start;
  if (count == 0) return s;
  // start + count lies in [0, len] here, so both pieces are inside s.
  const int64_t tail = len - start - count;
  return s.substr(0, static_cast<std::size_t>(start)) +
         s.substr(static_cast<std::size_t>(len - tail));
}

// How many whole pads bring s to at least width characters.
std::size_t PadCount(const String& s, const String& pad, int32_t width) {
  if (width <= 0 || s.size() >= static_cast<std::size_t>(width)) return 0;
  return (static_cast<std::size_t>(width) - s.size() + pad.size() - 1) / pad.size();
}

String Repeat(const String& pad, std::size_t n) {
  String out;
  out.reserve(pad.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += pad;
  return out;
}

}  // namespace

String insertstring(const String& s, const String& ins, int32_t at) {
  if (at < 1) return ins + s;
  if (static_cast<std::size_t>(at) >= s.size()) return s + ins;
  String out = s;
  out.insert(static_cast<std::size_t>(at), ins);
  return out;
}

String removerange(const String& s, int32_t start, int32_t count) {
  return RemoveRange64(s, start, count);
}

String removerange1(const String& s, int32_t start, int32_t count) {
  return RemoveRange64(s, static_cast<int64_t>(start) - 1, count);
}

int32_t countstring(const String& s, const String& sub, int32_t start) {
  const int64_t len = static_cast<int64_t>(s.size());
  const int64_t sublen = static_cast<int64_t>(sub.size());
  const int64_t last = len - sublen + 1;  // last 1-based position
  if (sublen == 0) return NarrowSat(std::max<int64_t>(0, last - start + 1));
  // A position below 1 holds only part of sub inside s, so only an empty sub can match there.
  int32_t n = 0;
  for (int64_t i = std::max<int64_t>(start, 1); i <= last; ++i)
    if (s.compare(static_cast<std::size_t>(i - 1), sub.size(), sub) == 0) ++n;
  return n;
}

String padleft(const String& s, const String& pad, int32_t width) {
  if (pad.empty()) return s;  // would never grow
  return Repeat(pad, PadCount(s, pad, width)) + s;
}

String padright(const String& s, const String& pad, int32_t width) {
  if (pad.empty()) return s;  // would never grow
  return s + Repeat(pad, PadCount(s, pad, width));
}

}  // namespace orbivane
