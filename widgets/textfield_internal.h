// The text field's private helpers, shared by its source files: wrapping 32-bit arithmetic and the
// walk over the line layout.
#pragma once

#include <cstdint>
#include <limits>

#include "widgets/textfield.h"

namespace orbivane {

inline int32_t AddWrap(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t SubWrap(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t MulWrap(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Saturated to the int32 range.
inline int32_t SatInt(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Calls f for every line with its start a and end e, the sums of the stored line lengths before
// and through it (wrap hyphens included, as every position computation of the field counts them);
// stops when f returns true.
// NOTE: a space dropped at a wrap leaves the stored lengths short of the text; the end of the text
// still belongs to the last line, so its end is stretched to the text's length when it falls short.
template <class F>
void textfield::ForEachLine(F&& f) const {
  if (!lines) return;
  const int32_t len = static_cast<int32_t>(text.size());
  int32_t a = 0, index = 0;
  for (auto* l = lines->FirstLink(); l; l = l->NextLink(), ++index) {
    const String& s = l->Value();
    const bool last = l->NextLink() == nullptr;
    int32_t e = AddWrap(a, static_cast<int32_t>(s.size()));
    if (last && e < len && a <= e) e = len;
    if (f(LineSpan{&s, a, e, index, last})) return;
    a = e;
  }
}

}  // namespace orbivane
