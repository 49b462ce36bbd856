/*
 * Turns the text of one JSON object into a map and builds such text. Parsing is recursive descent
 * over one shared Reader: Parse opens the object, Members reads name and value pairs, and Value
 * picks a branch by the first character. A list sends its items through Record back to Members
 * with lists switched off, so the code, not the input, bounds the nesting depth. A failed step
 * returns false up the chain and leaves its reason in the Reader. The writing half appends to one
 * string, with JsonText quoting names and text values.
 */
#include "boardlink/json.h"

#include <charconv>
#include <type_traits>

namespace orbivane::board {

// ---- reading -------------------------------------------------------------------------------------
namespace {

// A cursor over the text; every read checks the end first.
struct Reader {
  std::string_view text;
  std::size_t at = 0;
  std::string why;

  // The first reason is kept, and the constant false lets a caller report and return in one
  // expression.
  bool Fail(const char* reason) {
    if (why.empty()) why = reason;
    return false;
  }
  void Space() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  }
  // White space is skipped even when c does not follow, so after a miss the cursor stands on the
  // next significant character.
  bool Eat(char c) {
    Space();
    if (at < text.size() && text[at] == c) return ++at, true;
    return false;
  }
  bool Literal(std::string_view word) {
    // substr stops at the end of the text, so a cut-off "tru" simply compares unequal.
    if (text.substr(at, word.size()) != word) return Fail("unknown value");
    at += word.size();
    return true;
  }
};

// Needs a code point that is no surrogate and at most U+10FFFF, which UnicodeEscape ensures.
// U+00E9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Four hex digits after "\u".
bool Hex4(Reader& r, uint32_t* v) {
  // The cursor never passes the end, so this unsigned subtraction cannot wrap.
  if (r.text.size() - r.at < 4) return r.Fail("truncated escape");
  *v = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = r.text[r.at++];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return r.Fail("bad escape");
    *v = *v << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

// "\u" escape (the backslash and u already read), a surrogate pair taken whole.
bool UnicodeEscape(Reader& r, std::string& out) {
  uint32_t cp;
  if (!Hex4(r, &cp)) return false;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return r.Fail("unpaired surrogate");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    uint32_t low;
    if (r.text.substr(r.at, 2) != "\\u") return r.Fail("unpaired surrogate");
    r.at += 2;
    if (!Hex4(r, &low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return r.Fail("unpaired surrogate");
    // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and
    // the highest pair gives exactly U+10FFFF.
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  AppendUtf8(out, cp);
  return true;
}

// The length of the valid UTF-8 sequence at the cursor, or 0.
std::size_t Utf8Length(std::string_view s, std::size_t at) {
  const auto b = [&](std::size_t i) { return static_cast<uint8_t>(s[at + i]); };
  const uint8_t c = b(0);
  std::size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  // C0 and C1 could only begin overlong two-byte forms, so they are refused here and the overlong
  // test below needs just the three- and four-byte lengths.
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  // Must come before the loop, which reads n - 1 further bytes without a check of its own.
  if (s.size() - at < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i) & 0x3F);
  }
  const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool String(Reader& r, std::string& out) {
  if (!r.Eat('"')) return r.Fail("expected a string");
  while (true) {
    if (r.at >= r.text.size()) return r.Fail("unterminated string");
    const char c = r.text[r.at];
    if (c == '"') return ++r.at, true;
    if (static_cast<uint8_t>(c) < 0x20) return r.Fail("control character in a string");
    if (c != '\\') {
      // Only unescaped text needs this check, since escapes append ASCII or the output of
      // AppendUtf8. Taking whole sequences keeps the cursor on a character boundary.
      const std::size_t n = Utf8Length(r.text, r.at);
      if (n == 0) return r.Fail("invalid UTF-8");
      out.append(r.text.substr(r.at, n));
      r.at += n;
      continue;
    }
    if (++r.at >= r.text.size()) return r.Fail("unterminated string");
    const char e = r.text[r.at++];
    switch (e) {
      case '"': case '\\': case '/': out += e; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': if (!UnicodeEscape(r, out)) return false; break;
      default: return r.Fail("bad escape");
    }
  }
}

// Value sends every character it does not recognise here, hence "unknown value" when no digit is
// found. The digits are scanned by hand first because from_chars alone would read "1.5" as 1 and
// stop, and would accept "007".
template <typename Out>
bool Number(Reader& r, Out& out) {
  const std::size_t start = r.at;
  if (r.at < r.text.size() && r.text[r.at] == '-') ++r.at;
  const std::size_t digits = r.at;
  while (r.at < r.text.size() && r.text[r.at] >= '0' && r.text[r.at] <= '9') ++r.at;
  if (r.at == digits) return r.Fail("unknown value");
  // The sign is not counted, so "0" and "-0" pass while "-01" fails.
  if (r.text[digits] == '0' && r.at - digits > 1) return r.Fail("leading zero");
  if (r.at < r.text.size() && (r.text[r.at] == '.' || r.text[r.at] == 'e' || r.text[r.at] == 'E'))
    return r.Fail("only whole numbers are taken");
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(r.text.data() + start, r.text.data() + r.at, v);
  if (ec != std::errc() || end != r.text.data() + r.at) return r.Fail("number out of range");
  out = v;
  return true;
}

// Declared early because the calls form a ring: Value, Record, Members, Value.
bool Record(Reader& r, JsonRecord& record);

// A plain value into out; a list of records too where lists is true (answers, never requests).
template <typename Out>
bool Value(Reader& r, Out& out, bool lists) {
  r.Space();
  if (r.at >= r.text.size()) return r.Fail("truncated");
  switch (r.text[r.at]) {
    case '"': {
      std::string s;
      if (!String(r, s)) return false;
      out = std::move(s);
      return true;
    }
    // out is set before the word is checked; that is harmless, as a failure makes Parse drop the
    // whole object.
    case 't': out = true; return r.Literal("true");
    case 'f': out = false; return r.Literal("false");
    case 'n': out = nullptr; return r.Literal("null");
    case '[':
      // JsonScalar has no list alternative, so the assignment below would not compile for it; the
      // runtime flag then separates answers from requests.
      if constexpr (std::is_same_v<Out, JsonValue>) {
        if (lists) {
          std::vector<JsonRecord> list;
          ++r.at;
          if (!r.Eat(']')) {
            do {
              // Tested before the item is added: item 1000 is accepted and the next one refused.
              if (list.size() == kMaxListItems) return r.Fail("too many items");
              list.emplace_back();
              if (!Record(r, list.back())) return false;
            } while (r.Eat(','));
            if (!r.Eat(']')) return r.Fail("expected ',' or ']'");
          }
          out = std::move(list);
          return true;
        }
      }
      return r.Fail("nested values are not taken");
    case '{': return r.Fail("nested values are not taken");
    default: return Number(r, out);
  }
}

// The members of an object, its '{' already read.
template <typename Map>
bool Members(Reader& r, Map& object, bool lists) {
  // An empty object has to be caught here, because the loop demands a name on each round. That
  // also refuses a trailing comma, as in {"a":1,}.
  if (r.Eat('}')) return true;
  do {
    std::string name;
    typename Map::mapped_type value;
    r.Space();
    if (!String(r, name)) return false;
    if (!r.Eat(':')) return r.Fail("expected ':'");
    if (!Value(r, value, lists)) return false;
    // The check precedes the insertion, so sixteen members fit and a seventeenth fails once its
    // value has been read.
    if (object.size() == kMaxMembers) return r.Fail("too many members");
    // emplace does not overwrite an existing key, and its false result reveals the repeated name.
    if (!object.emplace(std::move(name), std::move(value)).second) return r.Fail("a member given twice");
  } while (r.Eat(','));
  return r.Eat('}') || r.Fail("expected ',' or '}'");
}

bool Record(Reader& r, JsonRecord& record) {
  return r.Eat('{') ? Members(r, record, false) : r.Fail("expected an object");
}

std::optional<JsonObject> Parse(std::string_view text, std::string* why, bool lists) {
  Reader r{text, 0, {}};
  JsonObject object;
  bool ok = r.Eat('{') ? Members(r, object, lists) : r.Fail("expected an object");
  if (ok) {
    r.Space();
    // Without this, {} followed by other text would pass as a complete object.
    if (r.at != text.size()) ok = r.Fail("text after the object");
  }
  if (!ok) {
    if (why) *why = r.why;
    return std::nullopt;
  }
  return object;
}

}  // namespace

std::optional<JsonObject> ParseFlatObject(std::string_view text, std::string* why) { return Parse(text, why, false); }

std::optional<JsonObject> ParseAnswer(std::string_view text, std::string* why) { return Parse(text, why, true); }

// The result points into object, so it lasts only while that member does. The map's std::less<>
// lets find take the view without building a string.
const std::string* StringMember(const JsonObject& object, std::string_view name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : std::get_if<std::string>(&it->second);
}

// ---- writing -------------------------------------------------------------------------------------
std::string JsonText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == 0xE2 && text.substr(i + 1, 2) == "\x80\xA8") {
      // E2 80 A8 is U+2028 in UTF-8. The extra two, with the loop's own step, pass all three
      // bytes.
      out += "\\u2028", i += 2;
    } else if (c == 0xE2 && text.substr(i + 1, 2) == "\x80\xA9") {
      out += "\\u2029", i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// body_ starts as "{", so a length above one means a member is already there and a comma is due.
void Json::Name(std::string_view name) {
  if (body_.size() > 1) body_ += ',';
  body_ += JsonText(name);
  body_ += ':';
}

Json& Json::Add(std::string_view name, std::string_view text) {
  Name(name);
  body_ += JsonText(text);
  return *this;
}

Json& Json::Add(std::string_view name, int64_t number) {
  Name(name);
  body_ += std::to_string(number);
  return *this;
}

Json& Json::Add(std::string_view name, bool flag) {
  Name(name);
  body_ += flag ? "true" : "false";
  return *this;
}

// json goes in unquoted and unchecked, so it must be one complete JSON value or the object is
// malformed.
Json& Json::AddRaw(std::string_view name, std::string_view json) {
  Name(name);
  body_ += json;
  return *this;
}

}  // namespace orbivane::board
