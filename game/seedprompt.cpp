// The seed prompt.
#include "game/program.h"

namespace orbivane {

// FIXME: the prompt screen arrives with the text field; until then the seed is taken as given.
String askseed(const String& text) { return text; }

}  // namespace orbivane
