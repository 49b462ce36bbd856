// json: the little JSON the board speaks. Requests are one flat object of strings, integers,
// booleans and nulls (no nesting, at most kMaxMembers members, each name once); answers are
// written with JsonText and the Json builder.
// Errors: ParseFlatObject returns none for anything else (with the reason in *why): malformed or
// truncated text, invalid UTF-8 or an unpaired surrogate, a nested value, a repeated member, a
// number out of the 64-bit range or with a fraction. It never reads past the text, and what it
// keeps is at most the size of the text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orbivane::board {

// ---- reading -------------------------------------------------------------------------------------
using JsonValue = std::variant<std::nullptr_t, bool, int64_t, std::string>;
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

constexpr std::size_t kMaxMembers = 16;

// One object of plain members, white space around allowed; strings come back as UTF-8.
std::optional<JsonObject> ParseFlatObject(std::string_view text, std::string* why);
// The member name as a string, or none when it is missing or not a string.
const std::string* StringMember(const JsonObject& object, std::string_view name);

// ---- writing -------------------------------------------------------------------------------------
// text as a JSON string, quotes included; control characters, quotes, backslashes and the line
// separators U+2028 and U+2029 escaped.
std::string JsonText(std::string_view text);

// An object built member by member: Json().Add("seed", "atlas2").Add("ms", 83456).str().
class Json {
 public:
  Json& Add(std::string_view name, std::string_view text);
  Json& Add(std::string_view name, const char* text) { return Add(name, std::string_view(text)); }
  Json& Add(std::string_view name, int64_t number);
  Json& Add(std::string_view name, int number) { return Add(name, int64_t{number}); }
  Json& Add(std::string_view name, bool flag);
  // A member whose value is already JSON text (an array or object made elsewhere).
  Json& AddRaw(std::string_view name, std::string_view json);
  std::string str() const { return body_ + "}"; }

 private:
  void Name(std::string_view name);
  std::string body_ = "{";
};

}  // namespace orbivane::board
