// names: what the board takes as a player's name and as a seed in a query.
// A name is 1 to kMaxNameChars characters of printable Latin-1 (U+0020 to U+007E and U+00A0 to
// U+00FF: what the game's font draws), in UTF-8, neither starting nor ending with a space; control
// characters, DEL, the C1 controls and everything past U+00FF are refused. A seed in a query is
// 1 to kMaxSeedBytes bytes of printable ASCII, as the seed prompt takes them. Today's galaxy is
// the seed of the UTC date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbivane::board {

constexpr std::size_t kMaxNameChars = 24;
constexpr std::size_t kMaxSeedBytes = 64;

// Empty when name is fine, else why not, in a few words.
std::string CheckName(std::string_view name);
// Empty when seed is fine, else why not.
std::string CheckSeed(std::string_view seed);
// The day's seed for a UTC time in milliseconds since 1970: its date, "2027-01-03".
std::string DailySeed(int64_t utcms);

}  // namespace orbivane::board
