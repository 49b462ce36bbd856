// encoding: the byte encodings the board speaks: SHA-256 digests (in hex) that name a replay, and
// base64, the form a replay takes inside a JSON request.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbivane::board {

using Bytes = std::vector<uint8_t>;

// ---- digests -------------------------------------------------------------------------------------
// SHA-256 (FIPS 180-4) of data.
std::array<uint8_t, 32> Sha256(std::string_view data);
// The same digest as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view data);

// ---- base64 --------------------------------------------------------------------------------------
// The standard alphabet (RFC 4648, "+/"), padded with "=".
std::string Base64Encode(std::string_view data);
// Strict decoding: the standard alphabet, padding to a multiple of four, no white space, and the
// unused low bits of the last group zero (one text per byte string). None for anything else, or
// when the result would exceed maxbytes.
// How many bytes text decodes to, if it is base64 at all.
std::size_t Base64DecodedSize(std::string_view text);
std::optional<Bytes> Base64Decode(std::string_view text, std::size_t maxbytes);

}  // namespace orbivane::board
