/*
 * Hashes bytes with SHA-256 and turns them into base64 text and back. Sha256 runs whole 64-byte
 * blocks straight from the input through Compress, then a padded tail, with eight state words
 * carried from block to block; Sha256Hex spells the result. The base64 side moves three bytes or
 * four digits at a time through one 24-bit value. Its decoder is strict: it returns nothing for
 * malformed or non-canonical text, or for output above the caller's limit. No state is kept
 * between calls.
 */
#include "boardlink/encoding.h"

#include <cstring>

namespace orbivane::board {

// ---- SHA-256 -------------------------------------------------------------------------------------
namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31: 0 would shift by 32, which is undefined for a 32-bit value.
uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// One 64-byte block into the state.
void Compress(uint32_t h[8], const uint8_t* block) {
  uint32_t w[64];
  // Bytes are joined high byte first, whatever the machine's own order, as SHA-256 requires.
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
           uint32_t{block[4 * i + 2]} << 8 | uint32_t{block[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The order matters: each variable takes its neighbour's value before that neighbour is
    // overwritten, and e needs the old d.
    k = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
  }
  h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

}  // namespace

std::array<uint8_t, 32> Sha256(std::string_view data) {
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  std::size_t left = data.size();
  for (; left >= 64; left -= 64, p += 64) Compress(h, p);
  // The tail, a 1 bit, zeros, and the length in bits: one or two blocks.
  uint8_t tail[128] = {};
  std::memcpy(tail, p, left);
  tail[left] = 0x80;
  // The 0x80 byte and the 8-byte length need 9 bytes: 55 left over still fit in one block (55 + 9
  // = 64), 56 need a second.
  const std::size_t blocks = left < 56 ? 1 : 2;
  const uint64_t bits = uint64_t{data.size()} * 8;
  // Written backwards from the last byte, so the length is big-endian: a 3-byte input puts 24 in
  // the final byte.
  for (int i = 0; i < 8; ++i) tail[blocks * 64 - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  for (std::size_t i = 0; i < blocks; ++i) Compress(h, tail + 64 * i);
  std::array<uint8_t, 32> out;
  // Each state word gives four bytes, highest first: byte 5 is h[1] >> 16.
  for (int i = 0; i < 32; ++i) out[i] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return out;
}

std::string Sha256Hex(std::string_view data) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : Sha256(data)) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

// ---- base64 --------------------------------------------------------------------------------------
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of one base64 digit, or -1.
int Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::string_view data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, data.size() - i);
    uint32_t v = 0;
    for (std::size_t j = 0; j < 3; ++j)
      v = v << 8 | (j < n ? static_cast<uint8_t>(data[i + j]) : 0u);
    // n bytes need n + 1 digits, the rest is padding: the single byte 0x41 makes v 0x410000,
    // digits 16 and 16, so "QQ==".
    for (std::size_t j = 0; j < 4; ++j) out += j <= n ? kAlphabet[(v >> (18 - 6 * j)) & 63] : '=';
  }
  return out;
}

// Goes by length and padding alone without checking the digits, so a size can be judged before any
// decoding: "QQ==" gives 3 - 2 = 1.
std::size_t Base64DecodedSize(std::string_view text) {
  const std::size_t pad = text.size() < 4 ? 0 : text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  return text.size() / 4 * 3 - pad;
}

std::optional<Bytes> Base64Decode(std::string_view text, std::size_t maxbytes) {
  if (text.size() % 4 != 0) return std::nullopt;
  const std::size_t pad = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  const std::size_t size = Base64DecodedSize(text);
  // Refused before the reserve, so an oversized text costs no memory.
  if (size > maxbytes) return std::nullopt;
  Bytes out;
  out.reserve(size);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    uint32_t v = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      // Only the padding places of the last group count as zero; an '=' elsewhere has no digit
      // value and fails the text.
      const bool padded = last && j >= 4 - pad;
      const int d = padded ? 0 : Digit(text[i + j]);
      if (d < 0) return std::nullopt;
      v = v << 6 | static_cast<uint32_t>(d);
    }
    // "QQ==" has two pads and yields one byte, 0x41; "QR==" would yield the same byte but leaves
    // 0x1000 below it, so it is refused.
    const std::size_t n = last ? 3 - pad : 3;
    // The bits past the last byte must be zero, so that each byte string has one text.
    if (n < 3 && (v & ((1u << (8 * (3 - n))) - 1)) != 0) return std::nullopt;
    for (std::size_t j = 0; j < n; ++j) out.push_back(static_cast<uint8_t>(v >> (16 - 8 * j)));
  }
  return out;
}

}  // namespace orbivane::board
