// strings: the runtime's text type, the few conversions the game and library need, and the small
// helpers of text editing (inserting and removing characters, counting occurrences, padding).
// Text is a sequence of UTF-16 code units (String); comparison is by code units, then by length,
// which is what std::u16string's operators already do.
//
//   String s = u"Seed: " + IntToString(42);
//   int32_t v = ParseInt(u"$ff");                   // 255
//   String l = LowerCase(u"ÀBC");                    // u"àbc"
//   String t = insertstring(u"abc", u"X", 1);       // "aXbc"
//   String hundredths = padleft(u"5", u"0", 2);     // "05"
//
// Positions are 0-based gaps unless a helper says 1-based. No helper reads outside its strings,
// whatever the arguments.
// Threads: pure functions over values (the case table is constant): any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbivane {

using String = std::u16string;

// ---- conversions -------------------------------------------------------------------------
// Decimal text of n, with "-" for negative values (INT32_MIN included).
String IntToString(int64_t n);
// The one-unit string of code c (the low 16 bits).
String CharToString(int32_t c);
// Leading white space, optional sign, then "%" binary, "$" hex or decimal digits; stops at the first
// character that does not fit; no digits gives 0. Accumulation wraps silently in 32 bits.
int32_t ParseInt(const String& s);
// "A"-"Z" to "a"-"z", and code units from 192 up through the simple lower-case table.
String LowerCase(const String& s);
// Number of upper/lower pairs in the LowerCase table (957).
int LowerCaseTableSize();

// ---- bridges to the C++ world ------------------------------------------------------------
// Latin-1/ASCII text widened unit by unit (for literals in code and tests).
String Str(std::string_view ascii);
// UTF-8 encoding of the text (lone surrogates become U+FFFD); for standard output and file paths.
std::string ToUtf8(const String& s);
// UTF-16 decoding of UTF-8 text; invalid bytes become U+FFFD.
String FromUtf8(std::string_view utf8);

// ---- editing helpers (string_helpers.cpp) ------------------------------------------------
// s with ins inserted before index at (ins + s when at < 1, s + ins when at >= length).
String insertstring(const String& s, const String& ins, int32_t at);
// s without the count characters from 0-based start, clamped to the string.
String removerange(const String& s, int32_t start, int32_t count);
// The same with a 1-based start.
String removerange1(const String& s, int32_t start, int32_t count);
// Occurrences of sub at 1-based positions start .. length(s) - length(sub) + 1, overlaps counted;
// an empty sub matches at every position from start to length(s) + 1 (saturated to int32).
int32_t countstring(const String& s, const String& sub, int32_t start);
// Prepends the whole pad until the length reaches width (may overshoot); an empty pad changes nothing.
String padleft(const String& s, const String& pad, int32_t width);
// Appends the whole pad until the length reaches width (may overshoot); an empty pad changes nothing.
String padright(const String& s, const String& pad, int32_t width);

// ---- text output and paths ---------------------------------------------------------------
// Writes the text and a line end to standard output.
void PrintLine(const String& text);
// Cuts the path before its last "." unless a "/" follows that dot; "\" is read as "/".
String StripExtension(const String& path);

}  // namespace orbivane
