// The embedded font file; its bytes are generated at build time from assets/vemofont.ift.
#include <cstddef>

#include "font/font.h"

namespace orbivane {

extern const unsigned char kVemofont[];
extern const std::size_t kVemofontSize;

void RegisterEmbeddedFont() { RegisterEmbedded(u"vemofont.ift", kVemofont, kVemofontSize); }

}  // namespace orbivane
