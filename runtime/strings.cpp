/*
 * Converts UTF-16 strings to and from numbers and UTF-8, and does small edits such as lower-casing
 * and cutting off an extension. The functions keep no state between calls, and the string edits
 * work on a copy. Malformed text is not reported: number parsing stops at the first character that
 * does not fit, and broken UTF-16 or UTF-8 turns into U+FFFD.
 */
#include "runtime/strings.h"

#include <algorithm>
#include <cstdio>

#include "runtime/lowercase_table.h"

namespace orbivane {

String IntToString(int64_t n) {
  // Unsigned magnitude, so the most negative value needs no special case.
  uint64_t m = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  char16_t buf[24];
  int i = 24;
  // Digits are filled in from the end of the buffer backwards. The body runs at least once, so 0
  // gives "0"; the longest result, a sign and 19 digits, fits easily.
  do {
    buf[--i] = static_cast<char16_t>(u'0' + m % 10);
    m /= 10;
  } while (m);
  if (n < 0) buf[--i] = u'-';
  return String(buf + i, buf + 24);
}

String CharToString(int32_t c) { return String(1, static_cast<char16_t>(c & 0xFFFF)); }

namespace {
bool IsSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

int DigitValue(char16_t c, int base) {
  int v = -1;
  if (c >= u'0' && c <= u'9') v = c - u'0';
  else if (c >= u'a' && c <= u'z') v = c - u'a' + 10;
  else if (c >= u'A' && c <= u'Z') v = c - u'A' + 10;
  return v >= 0 && v < base ? v : -1;
}
}  // namespace

// Accepts spaces, one sign, then a base prefix, in that order: "-$1F" gives -31, but "$-1F" gives
// 0 because '-' is no digit. "12ab" gives 12, and text without digits gives 0.
int32_t ParseInt(const String& s) {
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  int base = 10;
  if (i < s.size() && s[i] == u'%') base = 2, ++i;
  else if (i < s.size() && s[i] == u'$') base = 16, ++i;
  // NOTE: the value wraps in 32 bits by design; unsigned arithmetic keeps that defined.
  uint32_t v = 0;
  for (; i < s.size(); ++i) {
    int d = DigitValue(s[i], base);
    if (d < 0) break;
    v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  if (negative) v = 0u - v;
  return static_cast<int32_t>(v);
}

String LowerCase(const String& s) {
  String out = s;
  const LowerCasePair* begin = kLowerCaseTable;
  const LowerCasePair* end = kLowerCaseTable + kLowerCaseTableSize;
  for (auto& c : out) {
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c + 32);
    } else if (c >= 192) {
      // The binary search needs the table sorted ascending by upper. Each unit maps to one unit,
      // so the length never changes.
      auto it = std::lower_bound(begin, end, c,
                                 [](const LowerCasePair& p, char16_t v) { return p.upper < v; });
      if (it != end && it->upper == c) c = it->lower;
    }
  }
  return out;
}

int LowerCaseTableSize() { return kLowerCaseTableSize; }

String Str(std::string_view ascii) {
  String out;
  out.reserve(ascii.size());
  // Taking the bytes as unsigned keeps 0xE9 as U+00E9 instead of sign-extending it to 0xFFE9.
  for (unsigned char c : ascii) out.push_back(c);
  return out;
}

std::string ToUtf8(const String& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra ++i
      // skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // A surrogate without its partner has no UTF-8 form.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 63)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 63)));
      out.push_back(static_cast<char>(0x80 | (c & 63)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 63)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 63)));
      out.push_back(static_cast<char>(0x80 | (c & 63)));
    }
  }
  return out;
}

String FromUtf8(std::string_view u) {
  String out;
  std::size_t i = 0;
  while (i < u.size()) {
    unsigned char b = u[i];
    // The lead byte's high bits give the sequence length; a stray continuation byte or anything
    // from F8 up gives 0 and is rejected.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    uint32_t c = len == 1 ? b : len == 2 ? (b & 31) : len == 3 ? (b & 15) : (b & 7);
    bool ok = len > 0 && i + len <= u.size();
    for (int k = 1; ok && k < len; ++k) {
      unsigned char t = u[i + k];
      ok = (t >> 6) == 2;
      c = (c << 6) | (t & 63);
    }
    // Also refuses encoded surrogates, values past U+10FFFF and overlong forms, such as C0 80 for
    // zero.
    ok = ok && !(c >= 0xD800 && c < 0xE000) && c <= 0x10FFFF &&
         !(len == 2 && c < 0x80) && !(len == 3 && c < 0x800) && !(len == 4 && c < 0x10000);
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a valid character after a broken lead survives: E2 41 gives
      // U+FFFD and 'A'.
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 1023)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += len;
  }
  return out;
}

void PrintLine(const String& text) {
  std::string u = ToUtf8(text);
  std::fwrite(u.data(), 1, u.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

String StripExtension(const String& path) {
  String p = path;
  for (auto& c : p)
    if (c == u'\\') c = u'/';
  std::size_t dot = p.rfind(u'.');
  // A slash after the last dot means the dot belongs to a directory, so "a.b/c" stays whole. The
  // result has forward slashes either way: "dir\x.png" gives "dir/x".
  if (dot == String::npos || p.find(u'/', dot) != String::npos) return p;
  return p.substr(0, dot);
}

}  // namespace orbivane
