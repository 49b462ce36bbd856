// The text field's private helper shared by its source files: the walk over the line layout.
#pragma once

#include <cstdint>

#include "../runtime/arith.h"
#include "textfield.h"

namespace orbivane {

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
