#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

using orbivane::String;

namespace {

constexpr char16_t kFieldBreak = 255;

std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

// True when the text holds half of a character (a UTF-16 surrogate without its partner).
bool HasLoneSurrogate(const String& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      ++i;
    else if (s[i] >= 0xD800 && s[i] < 0xE000)
      return true;
  }
  return false;
}

// Writes all of bytes to fd and flushes them to the disk; false with errno set when it cannot.
bool WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return fsync(fd) == 0;
}

// ---- loading -------------------------------------------------------------------------------------
// One pass over the file's bytes, a block at a time: decoded from UTF-8 (strictly, as FromUtf8
// reads it: no overlong forms, no surrogates, nothing past U+10FFFF), line ends turned into the
// field's breaks, and what would make the file come back different noted on the way. Runs of plain
// ASCII go sixteen bytes at a time (thirty-two with AVX2); a file is mostly those. The text is
// reserved at the file's size and grows past it only for a file that grew while it was read.

// What the pass found besides the text.
struct Decoded {
  bool invalid = false, holdsbreak = false, lonecr = false, crlf = false, lf = false;
};

// How many bytes of UTF-8 the character starting with b takes (0: b starts none).
int SequenceLength(unsigned char b) {
  return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
}

// Writes the character at bytes[0] (not plain ASCII, or a CR) to out; returns the bytes it took and
// adds the units it wrote to units, or returns 0 when the bytes there are no character. A CR is
// looked at only with a byte after it or at the file's end (last): the LF of a CRLF may be in the
// next block.
std::size_t DecodeOne(const unsigned char* b, std::size_t n, bool last, char16_t* out, std::size_t& units,
                      Decoded& d) {
  if (b[0] == '\r') {
    if (n < 2 && !last) return 0;
    if (n >= 2 && b[1] == '\n') {
      d.crlf = true;
      out[units++] = kFieldBreak;
      return 2;
    }
    d.lonecr = true;
    out[units++] = u'\r';
    return 1;
  }
  const int len = SequenceLength(b[0]);
  if (len == 0 || std::size_t(len) > n) return 0;
  uint32_t c = len == 2 ? (b[0] & 31) : len == 3 ? (b[0] & 15) : (b[0] & 7);
  for (int k = 1; k < len; ++k) {
    if ((b[k] >> 6) != 2) return 0;
    c = (c << 6) | (b[k] & 63);
  }
  if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF || (len == 2 && c < 0x80) || (len == 3 && c < 0x800) ||
      (len == 4 && c < 0x10000))
    return 0;
  if (c == kFieldBreak) d.holdsbreak = true;
  if (c >= 0x10000) {
    c -= 0x10000;
    out[units++] = static_cast<char16_t>(0xD800 + (c >> 10));
    out[units++] = static_cast<char16_t>(0xDC00 + (c & 1023));
  } else {
    out[units++] = static_cast<char16_t>(c);
  }
  return std::size_t(len);
}

// Sixteen bytes of plain ASCII (none 128 or above, none a CR) as sixteen units, LF as the field's
// break; false, having written nothing, for any other sixteen.
bool PlainSixteen(const unsigned char* b, char16_t* out, Decoded& d) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
  if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))) != 0) return false;
  if (_mm_movemask_epi8(lf) != 0) d.lf = true;
  const __m128i units = _mm_or_si128(v, lf);  // an LF (0x0A) with all bits set is 255
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(units, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(units, zero));
  return true;
#else
  for (int k = 0; k < 16; ++k)
    if (b[k] >= 0x80 || b[k] == '\r') return false;
  for (int k = 0; k < 16; ++k) {
    if (b[k] == '\n') d.lf = true;
    out[k] = b[k] == '\n' ? kFieldBreak : char16_t(b[k]);
  }
  return true;
#endif
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NOTEPAD_AVX2 1
// The run of plain ASCII at the start of bytes[0, n), thirty-two bytes at a time as PlainSixteen
// takes sixteen, where the processor has AVX2, up to the first byte that is not plain (the last
// thirty-two are written whole, out having room for n units); returns the bytes (and units) it took.
__attribute__((target("avx2"))) std::size_t PlainRun(const unsigned char* b, std::size_t n, char16_t* out, Decoded& d) {
  std::size_t i = 0;
  __m256i lfs = _mm256_setzero_si256();
  unsigned lfsbefore = 0;  // LFs in the plain bytes before the first that is not
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const auto stop = unsigned(_mm256_movemask_epi8(_mm256_or_si256(v, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')))));
    const __m256i lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
    const __m256i units = _mm256_or_si256(v, lf);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(units)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16),
                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(units, 1)));
    if (stop != 0) {
      const int plain = __builtin_ctz(stop);
      lfsbefore = unsigned(_mm256_movemask_epi8(lf)) & ((1u << plain) - 1);
      i += std::size_t(plain);
      break;
    }
    lfs = _mm256_or_si256(lfs, lf);
  }
  if (lfsbefore != 0 || !_mm256_testz_si256(lfs, lfs)) d.lf = true;
  return i;
}
#endif

// Decodes bytes[0, n) into out (room for n units); returns how many bytes it took (less than n only
// where a character runs on past the block, and last is false), or npos at bytes that are no UTF-8;
// units is how many it wrote.
std::size_t DecodeBlock(const unsigned char* b, std::size_t n, bool last, char16_t* out, std::size_t& units,
                        Decoded& d) {
  std::size_t i = 0;
  units = 0;
#if defined(NOTEPAD_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
  while (i < n) {
#if defined(NOTEPAD_AVX2)
    if (avx2 && i + 32 <= n) {
      const std::size_t run = PlainRun(b + i, n - i, out + units, d);
      i += run, units += run;
      if (run != 0) continue;
    }
#endif
    if (i + 16 <= n && PlainSixteen(b + i, out + units, d)) {
      i += 16, units += 16;
      continue;
    }
    if (b[i] < 0x80 && b[i] != '\r') {
      if (b[i] == '\n') d.lf = true;
      out[units++] = b[i] == '\n' ? kFieldBreak : char16_t(b[i]);
      ++i;
      continue;
    }
    const std::size_t took = DecodeOne(b + i, n - i, last, out, units, d);
    if (took == 0) return !last && n - i < 4 && SequenceLength(b[i]) > 0 ? i : std::string::npos;
    i += took;
  }
  return i;
}

// Decodes bytes[0, n) onto the end of text a few thousand at a time, each piece decoded into a
// buffer that stays in the cache and added to the text from there (written once, never cleared
// first); returns what DecodeBlock does.
std::size_t DecodeAppend(const unsigned char* b, std::size_t n, bool last, String& text, Decoded& d) {
  constexpr std::size_t kPiece = 4096;
  char16_t units[kPiece];
  std::size_t i = 0;
  while (i < n) {
    const std::size_t piece = std::min(kPiece, n - i);
    const bool end = i + piece == n;
    std::size_t wrote = 0;
    const std::size_t took = DecodeBlock(b + i, piece, last && end, units, wrote, d);
    if (took == std::string::npos) return took;
    text.append(units, wrote);
    i += took;
    if (end && took < piece) break;  // a character runs on into the next block
  }
  return i;
}

// A file that cannot be edited, and why.
LoadedText Refused(std::string why) {
  LoadedText r;
  r.error = std::move(why);
  return r;
}

// Reads count bytes of fd into at, to the end of the file if it has fewer; false with errno set
// when it cannot be read. done is how many it read.
bool ReadInto(int fd, unsigned char* at, std::size_t count, std::size_t& done) {
  done = 0;
  while (done < count) {
    const ssize_t n = read(fd, at + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

LoadedText LoadText(const std::string& path) {
  LoadedText r;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) r.error = Why("cannot open " + path);
    return r;  // a new file
  }
  struct stat st {};
  const std::size_t size = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  constexpr std::size_t kBlock = 1 << 17;
  r.text.reserve(size);
  std::vector<unsigned char> block(kBlock + 4);
  std::size_t kept = 0;
  Decoded d;
  for (;;) {
    std::size_t got = 0;
    if (!ReadInto(fd, block.data() + kept, kBlock, got)) {
      close(fd);
      return Refused(Why("cannot read " + path));
    }
    const std::size_t n = kept + got;
    const bool last = got < kBlock;
    const std::size_t took = DecodeAppend(block.data(), n, last, r.text, d);
    if (took == std::string::npos) d.invalid = true;
    if (last || d.invalid) break;
    kept = n - took;
    std::memmove(block.data(), block.data() + took, kept);
  }
  close(fd);
  if (d.invalid) return Refused(path + " is not valid UTF-8 text");
  if (d.holdsbreak)
    return Refused(path + " holds the character \xc3\xbf (U+00FF), which the text field keeps for line breaks");
  const std::string faithfully = path + " cannot be edited faithfully: ";
  if (d.lonecr) return Refused(faithfully + "it has a carriage return that is not part of a CRLF line end");
  if (d.crlf && d.lf) return Refused(faithfully + "it mixes CRLF and LF line ends");
  r.eol = d.crlf ? "\r\n" : "\n";
  return r;
}

std::string SaveText(const std::string& path, const String& text, const std::string& eol) {
  if (HasLoneSurrogate(text)) return "the text holds half of a character (a lone UTF-16 surrogate)";
  String lines;
  for (char16_t c : text) {
    if (c == kFieldBreak) lines.append(eol.begin(), eol.end());
    else lines.push_back(c);
  }
  const std::string bytes = orbivane::ToUtf8(lines);

  // Save through a symbolic link to the file it names, and keep the old file's permissions.
  char* real = realpath(path.c_str(), nullptr);
  const std::string target = real ? real : path;
  std::free(real);
  struct stat old {};
  const bool existed = stat(target.c_str(), &old) == 0;
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + (slash == 0));
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  std::string temp = dir + "/." + base + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Why("cannot create a temporary file in " + dir);
  const mode_t umask_now = umask(0);
  umask(umask_now);
  const mode_t mode = existed ? (old.st_mode & 07777) : (0666 & ~umask_now);
  const bool written = fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
  std::string why = written ? "" : Why("cannot write " + temp);
  if (close(fd) != 0 && why.empty()) why = Why("cannot write " + temp);
  if (why.empty() && rename(temp.c_str(), target.c_str()) != 0) why = Why("cannot replace " + target);
  if (!why.empty()) {
    unlink(temp.c_str());
    return why;
  }
  // The rename itself reaches the disk with the folder.
  const int dirfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirfd >= 0) {
    fsync(dirfd);
    close(dirfd);
  }
  return "";
}
