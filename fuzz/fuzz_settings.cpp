// The settings' reader on any text: it never fails, writes every line back as it came (with a line
// end after the last), answers for a key the value of that key's last line, and after a Set the
// text read again gives the new value and every other setting as before.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "game/settings.h"

using namespace orbivane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string key = in.ConsumeRandomLengthString(16);
  const std::string value = in.ConsumeRandomLengthString(32);
  const std::string text = in.ConsumeRemainingBytesAsString();
  Settings s = Settings::Parse(text);
  std::string want = text;
  if (!want.empty() && want.back() != '\n') want += '\n';
  FUZZ_CHECK(s.Text() == want, "read and written unchanged");
  const auto other = s.Get("mute");
  const bool set = s.Set(key, value);
  FUZZ_CHECK(set == (Settings::ValidKey(key) && Settings::ValidValue(value)), "refused only what cannot be held");
  const Settings again = Settings::Parse(s.Text());
  if (set) FUZZ_CHECK(again.Get(key) == value, "the value set reads back");
  if (!set || key != "mute") FUZZ_CHECK(again.Get("mute") == other, "other settings stay");
  return 0;
}
