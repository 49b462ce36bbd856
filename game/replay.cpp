// The replay file: its writer and its reader, and the bit codes of the frames.
//
// Index: helpers -- writer -- reader -- whole replays
#include "game/replay.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orbivane {

namespace {

// ---- helpers ------------------------------------------------------------------------------------
constexpr char kMagic[4] = {'O', 'V', 'R', 'P'};
// The file stores each of these lengths in one byte, so 255 is the longest seed text it can
// describe.
constexpr std::size_t kMaxSeedBytes = 255, kMaxVersionBytes = 64;
// Even a frame that changes nothing costs four flag bits: start, ticked, mouse and rest. Open uses
// this to reject impossible frame counts, so it has to follow the frame layout in
// ReplayWriter::Add.
constexpr int kMinFrameBits = 4;

// One CRC-32 entry per byte value, in the reflected form: bits leave at the low end, which is why
// Crc32 shifts right and indexes with the low byte.
std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

// The char is taken as unsigned, so bytes from 128 up count as too large and not as negative
// numbers.
bool Printable(std::string_view text, bool lowercase) {
  for (unsigned char c : text) {
    if (c < 32 || c > 126 || (lowercase && c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

// Cuts to most bytes, then puts '?' for each byte outside 32 to 126. The replacement is byte for
// byte, so the length limit still holds afterwards.
std::string PrintableCut(std::string text, std::size_t most) {
  if (text.size() > most) text.resize(most);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  }
  return text;
}

// Zigzag: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...
uint32_t Zigzag(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ (v < 0 ? 0xFFFFFFFFu : 0u); }
// Undoes Zigzag: the low bit picks an all-ones or all-zeros mask. For 3, 3 >> 1 is 1, the mask is
// all ones, and 1 with every bit flipped is -2.
int32_t Unzigzag(uint32_t u) { return static_cast<int32_t>((u >> 1) ^ (0u - (u & 1))); }

// Diff and Plus go through unsigned numbers, where overflow wraps and is well defined. Plus(b,
// Diff(a, b)) therefore gives a back for any pair, even when the true difference does not fit 32
// bits.
int32_t Diff(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Plus(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// Low byte first, whatever the machine's own byte order; Cursor::Number reads it back the same
// way.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Reads the header's fields in order; false once the bytes run out.
struct Cursor {
  // Invariant: at never passes bytes.size(), so the subtraction in Take cannot wrap. A Take that
  // fails leaves at where it was.
  std::string_view bytes;
  std::size_t at = 0;
  bool Take(std::size_t n, std::string_view* out) {
    if (bytes.size() - at < n) return false;
    *out = bytes.substr(at, n);
    at += n;
    return true;
  }
  bool Number(int n, uint32_t* out) {
    std::string_view b;
    if (!Take(static_cast<std::size_t>(n), &b)) return false;
    *out = 0;
    // The last byte is the highest, so it goes in first: bytes 34 12 (hex) give 0x12, then 0x1234.
    for (int i = n - 1; i >= 0; --i) *out = (*out << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    return true;
  }
};

// Whether two frames differ in anything the "rest" part of a frame codes.
bool RestChanged(const ReplayFrame& f, const ReplayFrame& last) {
  // Held buttons, keys, marks and screen size carry over, so they are compared with the last
  // frame. Hits, releases, wheel, purchase, home and layout belong to one frame, so they count
  // whenever they are set. ReplayReader::Next splits them the same way when it prepares a frame.
  return f.held != last.held || f.hit || f.released || f.wheel || f.keys != last.keys || f.marks != last.marks ||
         f.bought >= 0 || f.screenw != last.screenw || f.screenh != last.screenh || f.home || f.layout;
}

// Copies the bit pattern, so a float comes back exactly, with no rounding through text or
// integers.
uint32_t FloatBits(float v) {
  uint32_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

float BitsFloat(uint32_t u) {
  float v = 0;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = CrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// ---- writer -------------------------------------------------------------------------------------
ReplayWriter::ReplayWriter(ReplayHeader header) : header_(std::move(header)) {
  // The header is forced into the ranges that ReplayReader::Open accepts and the field widths that
  // Finish writes, for example 16 bits for each screen side.
  header_.format = kReplayFormat;
  header_.seedtext = PrintableCut(header_.seedtext, kMaxSeedBytes);
  header_.version = PrintableCut(header_.version, kMaxVersionBytes);
  header_.screenw = std::clamp(header_.screenw, 1, 65535);
  header_.screenh = std::clamp(header_.screenh, 1, 65535);
  header_.scale = std::clamp(header_.scale, 1, 4);
  // last_ stands for a frame before the first one, built from the header. Open sets up the same
  // values; if the two differed, every decoded frame would be off.
  last_.screenw = header_.screenw;
  last_.screenh = header_.screenh;
  last_.start = header_.starttime;
}

// Appends the low n bits of value, lowest first. bit_ counts the bits used in the last byte, and 8
// means it is full. Into a fresh byte, Bits(5, 3) sets bits 0 and 2. New bytes start as zero, so
// the unused end of the last one is the zero padding the reader checks for.
void ReplayWriter::Bits(uint32_t value, int n) {
  for (int i = 0; i < n; ++i) {
    if (bit_ == 8) {
      data_.push_back(0);
      bit_ = 0;
    }
    if ((value >> i) & 1) data_.back() = static_cast<uint8_t>(data_.back() | (1u << bit_));
    ++bit_;
  }
}

// Exponential Golomb code: small numbers take few bits. value + 1 is written highest bit first,
// after as many zeros as it has bits below its top one. For 4, v is 5 (101) and k is 2, so the
// stream gets 00101; 0 takes a single bit.
void ReplayWriter::Golomb(uint32_t value) {
  // 64 bits wide, because adding 1 to 0xFFFFFFFF would wrap to 0 in 32.
  const uint64_t v = uint64_t{value} + 1;
  int k = 0;
  while ((v >> (k + 1)) != 0) ++k;
  Bits(0, k);
  for (int i = k; i >= 0; --i) Bits(static_cast<uint32_t>((v >> i) & 1), 1);
}

void ReplayWriter::Signed(int32_t value) { Golomb(Zigzag(value)); }

// Codes one frame as its difference from the last. The order of the fields is the format: Next and
// Rest must read exactly what is written here, in the same order. False, with nothing written,
// once kMaxFrames are held.
bool ReplayWriter::Add(const ReplayFrame& in) {
  if (frames_ >= kMaxFrames) return false;
  ReplayFrame f = in;
  f.screenw = std::clamp(f.screenw, 1, 65535);
  f.screenh = std::clamp(f.screenh, 1, 65535);
  // 65534 is the top because bought is stored plus one, and Rest refuses anything over 65535.
  f.bought = std::clamp(f.bought, -1, 65534);
  f.held &= 7, f.hit &= 7, f.released &= 7, f.keys &= 7;
  if (!f.layout) f.covered.clear();
  if (f.covered.size() > kReplayMaxCovered) f.covered.resize(kReplayMaxCovered);

  // What is coded is the change in the frame interval, not the interval. After starts 100, 116,
  // 132, a start of 148 repeats the interval of 16 and costs one bit; 149 costs the flag and
  // Signed(1).
  const int32_t delta = Diff(f.start, last_.start);
  if (delta == delta_) {
    Bits(0, 1);
  } else {
    Bits(1, 1);
    Signed(Diff(delta, delta_));
  }
  delta_ = delta;
  Bits(f.ticked ? 1 : 0, 1);
  // Taken as unsigned: a tick time before the start becomes a large number, and Plus in the reader
  // wraps it back to the same time.
  if (f.ticked) Golomb(static_cast<uint32_t>(Diff(f.aftertick, f.start)));

  // The mouse is coded like the time, by the change in its movement: x going 10, 15, 22 moves by
  // 5, then 7, and the second move is written as 2.
  const int32_t dx = Diff(f.mousex, last_.mousex), dy = Diff(f.mousey, last_.mousey);
  Bits(dx || dy ? 1 : 0, 1);
  if (dx || dy) {
    Signed(Diff(dx, movex_));
    Signed(Diff(dy, movey_));
  }
  // Kept for a still frame too, where both become 0; Next does the same, so the next movement is
  // measured from 0 on both sides.
  movex_ = dx, movey_ = dy;

  const bool rest = RestChanged(f, last_);
  Bits(rest ? 1 : 0, 1);
  if (rest) {
    Bits(f.held, 3), Bits(f.hit, 3), Bits(f.released, 3);
    Signed(f.wheel);
    Bits(f.keys, 3), Bits(f.marks ? 1 : 0, 1);
    // No purchase is -1, which becomes 0, the shortest code.
    Golomb(static_cast<uint32_t>(f.bought + 1));
    const bool screen = f.screenw != last_.screenw || f.screenh != last_.screenh;
    Bits(screen ? 1 : 0, 1);
    if (screen) Golomb(static_cast<uint32_t>(f.screenw)), Golomb(static_cast<uint32_t>(f.screenh));
    Bits(f.home ? 1 : 0, 1), Bits(f.layout ? 1 : 0, 1);
    if (f.layout) {
      Golomb(static_cast<uint32_t>(f.covered.size()));
      for (const Box& b : f.covered)
        for (float v : {b.x, b.y, b.w, b.h}) Bits(FloatBits(v), 32);
    }
  }
  // Takes the clamped copy, not the caller's frame, since the clamped values are what the reader
  // will have as its last frame. The covered boxes are dropped because they are never compared.
  last_ = f;
  last_.covered.clear();
  ++frames_;
  return true;
}

// Builds the whole file from what has been added so far and leaves the writer unchanged. Open
// reads the fields in this same order.
std::string ReplayWriter::Finish(bool won, int32_t ms) const {
  std::string out(kMagic, sizeof kMagic);
  Put16(out, kReplayFormat);
  // Open refuses an empty seed text, so one is written as "?".
  const std::string seed = header_.seedtext.empty() ? std::string("?") : header_.seedtext;
  out += static_cast<char>(seed.size());
  out += seed;
  Put32(out, static_cast<uint32_t>(header_.seedvalue));
  out += static_cast<char>(header_.version.size());
  out += header_.version;
  Put16(out, static_cast<uint32_t>(header_.screenw));
  Put16(out, static_cast<uint32_t>(header_.screenh));
  out += static_cast<char>(header_.scale);
  Put32(out, static_cast<uint32_t>(header_.starttime));
  Put32(out, frames_);
  out += static_cast<char>(won ? 1 : 0);
  // A game that was not won must carry 0 here, or Open rejects the file.
  Put32(out, won ? static_cast<uint32_t>(std::max(ms, 0)) : 0u);
  Put32(out, static_cast<uint32_t>(data_.size()));
  out.append(reinterpret_cast<const char*>(data_.data()), data_.size());
  // The checksum covers every byte before it, magic included, so it has to be added last.
  Put32(out, Crc32(out));
  return out;
}

// ---- reader -------------------------------------------------------------------------------------
bool ReplayReader::Fail(std::string why) {
  // Keeps the first reason only. Returning false lets callers fail in one statement, and a set
  // error_ makes each later Next stop at once.
  if (error_.empty()) error_ = std::move(why);
  return false;
}

bool ReplayReader::Open(std::string_view bytes) {
  *this = ReplayReader{};
  const std::string_view damaged = "the replay is damaged: its header holds a value out of range";
  Cursor c{bytes};
  std::string_view field;
  uint32_t v = 0;
  if (!c.Take(4, &field) || field != std::string_view(kMagic, 4)) return Fail("not a replay file");
  if (!c.Number(2, &v)) return Fail("the replay is cut off");
  header_.format = static_cast<int>(v);
  // The format is judged before the rest of the header is read, as a newer format may lay it out
  // differently.
  if (v == 0) return Fail("not a replay file");
  if (v > kReplayFormat)
    return Fail("a replay of format " + std::to_string(v) + ", which is newer than this program reads (" +
                std::to_string(kReplayFormat) + ")");
  uint32_t seedlen = 0, versionlen = 0, w = 0, h = 0, scale = 0, start = 0, frames = 0, won = 0, ms = 0, length = 0;
  std::string_view seed, version;
  // From here on v holds the seed value, no longer the format. The && chain stops at the first
  // field that runs out, and the two Take calls rely on the length read just before them.
  bool whole = c.Number(1, &seedlen) && c.Take(seedlen, &seed) && c.Number(4, &v) && c.Number(1, &versionlen) &&
               c.Take(versionlen, &version) && c.Number(2, &w) && c.Number(2, &h) && c.Number(1, &scale) &&
               c.Number(4, &start) && c.Number(4, &frames) && c.Number(1, &won) && c.Number(4, &ms) &&
               c.Number(4, &length);
  std::string_view data, crc;
  whole = whole && c.Take(length, &data) && c.Take(4, &crc);
  if (!whole) return Fail("the replay is cut off");
  if (c.at != bytes.size()) return Fail("the replay is damaged: bytes follow its end");
  Cursor tail{crc};
  uint32_t stored = 0;
  tail.Number(4, &stored);
  if (stored != Crc32(bytes.substr(0, bytes.size() - 4))) return Fail("the replay is damaged: its checksum does not match");
  if (seedlen == 0 || !Printable(seed, true) || versionlen > kMaxVersionBytes || !Printable(version, false) || w == 0 ||
      h == 0 || scale < 1 || scale > 4 || won > 1 || (won ? ms > 0x7FFFFFFFu : ms != 0))
    return Fail(std::string(damaged));
  // Bounds the frame count by the data before ReadReplay reserves memory for it: 10 bytes are 80
  // bits, so at most 20 frames. The products are 64-bit so that they cannot wrap.
  if (uint64_t{frames} * kMinFrameBits > uint64_t{length} * 8)
    return Fail("the replay is damaged: it holds fewer frames than it says");
  header_.seedtext = std::string(seed);
  header_.seedvalue = static_cast<int32_t>(v);
  header_.version = std::string(version);
  header_.screenw = static_cast<int32_t>(w), header_.screenh = static_cast<int32_t>(h);
  header_.scale = static_cast<int32_t>(scale);
  header_.starttime = static_cast<int32_t>(start);
  header_.frames = frames;
  header_.won = won == 1;
  header_.ms = static_cast<int32_t>(ms);
  data_ = data;
  last_.start = last_.aftertick = header_.starttime;
  last_.screenw = header_.screenw, last_.screenh = header_.screenh;
  return true;
}

// Reads n bits, lowest first, as ReplayWriter::Bits wrote them. The length is checked beforehand,
// so a read that comes up short moves nothing.
bool ReplayReader::Bits(int n, uint32_t* value) {
  if (data_.size() * 8 - bit_ < static_cast<std::size_t>(n)) return false;
  *value = 0;
  for (int i = 0; i < n; ++i, ++bit_) {
    const auto byte = static_cast<unsigned char>(data_[bit_ / 8]);
    *value |= static_cast<uint32_t>((byte >> (bit_ % 8)) & 1) << i;
  }
  return true;
}

bool ReplayReader::Golomb(uint32_t* value) {
  int k = 0;
  uint32_t b = 0;
  for (;;) {
    if (!Bits(1, &b)) return false;
    if (b) break;
    // The writer needs at most 32 zeros, for 0xFFFFFFFF; more can only be damage, and stopping
    // here keeps v within 64 bits.
    if (++k > 32) return false;
  }
  // The 1 that ended the zeros is the top bit of the number. For 00101, k is 2 and v goes 1, 2, 5,
  // which gives 4.
  uint64_t v = 1;
  for (int i = 0; i < k; ++i) {
    if (!Bits(1, &b)) return false;
    v = (v << 1) | b;
  }
  if (v - 1 > 0xFFFFFFFFu) return false;
  *value = static_cast<uint32_t>(v - 1);
  return true;
}

bool ReplayReader::Signed(int32_t* value) {
  uint32_t u = 0;
  if (!Golomb(&u)) return false;
  *value = Unzigzag(u);
  return true;
}

// The "rest" part of a frame: buttons, wheel, keys, marks, the purchase and the screen.
bool ReplayReader::Rest(ReplayFrame& f) {
  uint32_t held = 0, hit = 0, released = 0, keys = 0, marks = 0, bought = 0, screen = 0, w = 0, h = 0;
  // Each read moves the bit position, so these calls must stay in the order Add writes them.
  if (!Bits(3, &held) || !Bits(3, &hit) || !Bits(3, &released) || !Signed(&f.wheel) || !Bits(3, &keys) ||
      !Bits(1, &marks) || !Golomb(&bought) || !Bits(1, &screen))
    return false;
  if (bought > 65535) return false;
  if (screen && (!Golomb(&w) || !Golomb(&h) || w < 1 || w > 65535 || h < 1 || h > 65535)) return false;
  uint32_t home = 0, layout = 0, count = 0;
  if (!Bits(1, &home) || !Bits(1, &layout) || (layout && (!Golomb(&count) || count > kReplayMaxCovered))) return false;
  f.covered.clear();
  // count stays 0 without a layout, so no boxes are read then.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v[4];
    for (uint32_t& b : v)
      if (!Bits(32, &b)) return false;
    f.covered.push_back({BitsFloat(v[0]), BitsFloat(v[1]), BitsFloat(v[2]), BitsFloat(v[3])});
  }
  f.home = home != 0, f.layout = layout != 0;
  f.held = static_cast<uint8_t>(held), f.hit = static_cast<uint8_t>(hit), f.released = static_cast<uint8_t>(released);
  f.keys = static_cast<uint8_t>(keys);
  f.marks = marks != 0;
  f.bought = static_cast<int32_t>(bought) - 1;
  if (screen) f.screenw = static_cast<int32_t>(w), f.screenh = static_cast<int32_t>(h);
  return true;
}

// Decodes into a copy, so out and last_ change only when the whole frame was good. False means
// either the end or damage; error() tells which.
bool ReplayReader::Next(ReplayFrame& out) {
  if (!error_.empty() || read_ >= header_.frames) return false;
  ReplayFrame f = last_;
  f.hit = f.released = 0;
  f.wheel = 0;
  f.bought = -1;
  f.home = f.layout = false;
  uint32_t bit = 0, after = 0;
  int32_t diff = 0, sx = 0, sy = 0;
  // With a 0 flag diff stays 0, so the last interval is used again.
  bool ok = Bits(1, &bit) && (!bit || Signed(&diff));
  if (ok) {
    delta_ = Plus(delta_, diff);
    f.start = Plus(last_.start, delta_);
  }
  ok = ok && Bits(1, &bit) && (!bit || Golomb(&after));
  if (ok) {
    f.ticked = bit != 0;
    f.aftertick = f.ticked ? Plus(f.start, static_cast<int32_t>(after)) : f.start;
  }
  ok = ok && Bits(1, &bit) && (!bit || (Signed(&sx) && Signed(&sy)));
  if (ok) {
    // A 0 flag means the mouse stood still, not that it kept its movement, so the movement is
    // reset.
    movex_ = bit ? Plus(movex_, sx) : 0;
    movey_ = bit ? Plus(movey_, sy) : 0;
    f.mousex = Plus(last_.mousex, movex_), f.mousey = Plus(last_.mousey, movey_);
  }
  ok = ok && Bits(1, &bit) && (!bit || Rest(f));
  const std::string where = "the replay is damaged: frame " + std::to_string(read_ + 1) + " cannot be read";
  if (!ok) return Fail(where);
  if (read_ + 1 == header_.frames) {
    // Only zero padding, less than a byte of it, may follow the last frame.
    uint32_t pad = 0;
    // Padding is 0 to 7 bits: 13 bits of frames fill two bytes and leave 3. Eight or more would be
    // a whole byte that no frame accounts for.
    const int left = static_cast<int>(data_.size() * 8 - bit_);
    if (left >= 8 || !Bits(left, &pad) || pad) return Fail("the replay is damaged: data follows its last frame");
  }
  out = f;
  last_ = std::move(f);
  last_.covered.clear();
  ++read_;
  return true;
}

// ---- whole replays -------------------------------------------------------------------------------
std::optional<Replay> ReadReplay(std::string_view bytes, std::string* why) {
  ReplayReader in;
  Replay r;
  if (in.Open(bytes)) {
    r.header = in.header();
    r.frames.reserve(r.header.frames);
    for (ReplayFrame f; in.Next(f);) r.frames.push_back(f);
  }
  if (!in.error().empty()) {
    if (why) *why = in.error();
    return std::nullopt;
  }
  return r;
}

// The frame count and format come from the writer itself; the values of those fields in
// replay.header are not used.
std::string WriteReplay(const Replay& replay) {
  ReplayWriter w(replay.header);
  for (const ReplayFrame& f : replay.frames) w.Add(f);
  return w.Finish(replay.header.won, replay.header.ms);
}

}  // namespace orbivane
