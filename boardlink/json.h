// json: the little JSON the board speaks. Requests are one flat object of strings, integers,
// booleans and nulls (no nesting, at most kMaxMembers members, each name once); answers may also
// hold lists of such flat records (a board's lines). Both are written with JsonText and the Json
// builder.
// Errors: ParseFlatObject and ParseAnswer return none for anything else (with the reason in *why):
// malformed or truncated text, invalid UTF-8 or an unpaired surrogate, a deeper value, a repeated
// member, a number out of the 64-bit range or with a fraction, a list past kMaxListItems. They never
// read past the text, and what they keep is at most a small multiple of the text's size.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orbivane::board {

// ---- reading -------------------------------------------------------------------------------------
using JsonScalar = std::variant<std::nullptr_t, bool, int64_t, std::string>;
// A flat object: one line of a list.
using JsonRecord = std::map<std::string, JsonScalar, std::less<>>;
using JsonValue = std::variant<std::nullptr_t, bool, int64_t, std::string, std::vector<JsonRecord>>;
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

constexpr std::size_t kMaxMembers = 16;
constexpr std::size_t kMaxListItems = 1000;

// One object of plain members, white space around allowed; strings come back as UTF-8.
std::optional<JsonObject> ParseFlatObject(std::string_view text, std::string* why);
// The same, where a member may also be a list of flat records.
std::optional<JsonObject> ParseAnswer(std::string_view text, std::string* why);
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
