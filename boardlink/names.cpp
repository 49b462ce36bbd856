#include "boardlink/names.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace orbivane::board {

std::string CheckName(std::string_view name) {
  if (name.empty()) return "the name is empty";
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size(); ++chars) {
    const auto c = static_cast<uint8_t>(name[i]);
    uint32_t cp;
    if (c < 0x80) {
      cp = c;
      i += 1;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < name.size() &&
               (static_cast<uint8_t>(name[i + 1]) & 0xC0) == 0x80) {
      // C3 A9 gives 3 << 6 | 0x29 = 0xE9; the two accepted lead bytes reach U+00FF at most.
      cp = (c & 0x1Fu) << 6 | (static_cast<uint8_t>(name[i + 1]) & 0x3Fu);
      i += 2;
    } else {
      return "the name has a character the game cannot show";
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return "the name has a control character";
  }
  // Counts characters, not bytes: 24 two-byte letters pass at 48 bytes.
  if (chars > kMaxNameChars) return "the name is longer than " + std::to_string(kMaxNameChars) + " characters";
  if (name.front() == ' ' || name.back() == ' ') return "the name starts or ends with a space";
  return {};
}

std::string CheckSeed(std::string_view seed) {
  if (seed.empty()) return "the seed is empty";
  if (seed.size() > kMaxSeedBytes) return "the seed is longer than " + std::to_string(kMaxSeedBytes) + " characters";
  // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
  // unsigned, the second.
  for (char c : seed)
    if (c < 0x20 || c > 0x7E) return "the seed has a character the game does not take";
  return {};
}

std::string DailySeed(int64_t utcms) {
  using namespace std::chrono;
  // floor rounds towards the past, so -1 ms falls on 1969-12-31.
  const auto day = floor<days>(sys_time<milliseconds>(milliseconds(utcms)));
  const year_month_day ymd(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

}  // namespace orbivane::board
