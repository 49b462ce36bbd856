// A submission's body as the board reads it, on arbitrary bytes (and as the game reads an answer):
// the JSON reader gives an object or a reason, never more members than it allows; what it reads writes back and reads again the same;
// a replay's base64 decodes to at most its limit and, when it decodes, encodes back to the same
// text; the name check gives an answer for every name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "boardlink/encoding.h"
#include "boardlink/json.h"
#include "boardlink/names.h"
#include "fuzz/fuzz_check.h"

using namespace orbivane::board;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto object = ParseFlatObject(text, &why);
  const auto answer = ParseAnswer(text, &why);
  FUZZ_CHECK(!object || (answer && *answer == *object), "a request reads the same as an answer");
  if (!object) {
    FUZZ_CHECK(!why.empty(), "a refusal says why");
    return 0;
  }
  FUZZ_CHECK(object->size() <= kMaxMembers, "members within the limit");
  Json again;
  for (const auto& [name, value] : *object) {
    if (const auto* s = std::get_if<std::string>(&value)) again.Add(name, *s);
    else if (const auto* n = std::get_if<int64_t>(&value)) again.Add(name, *n);
    else if (const auto* b = std::get_if<bool>(&value)) again.Add(name, *b);
    else if (std::holds_alternative<std::nullptr_t>(value)) again.AddRaw(name, "null");
    else FUZZ_CHECK(false, "no list in a request");
  }
  const auto back = ParseFlatObject(again.str(), &why);
  FUZZ_CHECK(back && *back == *object, "what is written reads back the same");

  if (const std::string* replay = StringMember(*object, "replay")) {
    constexpr std::size_t kLimit = 4096;
    if (const auto bytes = Base64Decode(*replay, kLimit)) {
      FUZZ_CHECK(bytes->size() <= kLimit, "decoded within the limit");
      FUZZ_CHECK(bytes->size() == Base64DecodedSize(*replay), "the size foretold");
      const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      FUZZ_CHECK(Base64Encode(raw) == *replay, "one text per byte string");
    }
  }
  if (const std::string* name = StringMember(*object, "name")) (void)CheckName(*name);
  return 0;
}
