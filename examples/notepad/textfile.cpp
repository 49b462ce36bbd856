#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
// ASCII go sixteen bytes at a time; a file is mostly those.

// What the pass found besides the text.
struct Decoded {
  bool invalid = false, holdsbreak = false, lonecr = false, crlf = false, lf = false;
};

// How many bytes of UTF-8 the character starting with b takes (0: b starts none).
int SequenceLength(unsigned char b) {
  return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
}

// Appends the character at bytes[i] (not plain ASCII, or a CR) to out; returns the bytes it took,
// or 0 when the bytes there are no character. A CR ends the block: the LF of a CRLF may be in the
// next one, so a CR is looked at only with a byte after it or at the file's end (last).
std::size_t DecodeOne(const unsigned char* b, std::size_t n, bool last, String& out, Decoded& d) {
  if (b[0] == '\r') {
    if (n < 2 && !last) return 0;
    if (n >= 2 && b[1] == '\n') {
      d.crlf = true;
      out.push_back(kFieldBreak);
      return 2;
    }
    d.lonecr = true;
    out.push_back(u'\r');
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
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 1023)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
  return std::size_t(len);
}

// True when none of the eight bytes is 128 or above, or a CR.
bool PlainAscii(uint64_t v) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const uint64_t cr = v ^ (kOnes * '\r');
  return ((v | ((cr - kOnes) & ~cr)) & kHigh) == 0;
}

bool HasLf(uint64_t v) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const uint64_t lf = v ^ (kOnes * '\n');
  return ((lf - kOnes) & ~lf & kHigh) != 0;
}

// Decodes bytes[0, n) onto out; returns how many bytes it took (less than n only where a character
// runs on past the block, and last is false), or npos at bytes that are no UTF-8.
std::size_t DecodeBlock(const unsigned char* b, std::size_t n, bool last, String& out, Decoded& d) {
  char16_t wide[16];
  std::size_t i = 0;
  while (i < n) {
    uint64_t lo, hi;
    if (i + 16 <= n && (std::memcpy(&lo, b + i, 8), std::memcpy(&hi, b + i + 8, 8), PlainAscii(lo) && PlainAscii(hi))) {
      if (HasLf(lo) || HasLf(hi)) d.lf = true;
      for (int k = 0; k < 16; ++k) wide[k] = b[i + k] == '\n' ? kFieldBreak : char16_t(b[i + k]);
      out.append(wide, 16);
      i += 16;
      continue;
    }
    if (b[i] < 0x80 && b[i] != '\r') {
      if (b[i] == '\n') d.lf = true;
      out.push_back(b[i] == '\n' ? kFieldBreak : char16_t(b[i]));
      ++i;
      continue;
    }
    const std::size_t took = DecodeOne(b + i, n - i, last, out, d);
    if (took == 0) return !last && n - i < 4 && SequenceLength(b[i]) > 0 ? i : std::string::npos;
    i += took;
  }
  return i;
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
  if (fstat(fd, &st) == 0 && st.st_size > 0) r.text.reserve(static_cast<std::size_t>(st.st_size));
  // NOTE: read a block at a time and decoded at once, the bytes never held whole: a character cut
  // by the block's end waits at the front of the next block.
  std::vector<unsigned char> block(1 << 16);
  std::size_t kept = 0;
  Decoded d;
  for (;;) {
    const ssize_t got = read(fd, block.data() + kept, block.size() - kept);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      r = {Why("cannot read " + path)};
      close(fd);
      return r;
    }
    const std::size_t n = kept + static_cast<std::size_t>(got);
    const bool last = got == 0;
    const std::size_t took = DecodeBlock(block.data(), n, last, r.text, d);
    if (took == std::string::npos) d.invalid = true;
    if (last || d.invalid) break;
    kept = n - took;
    std::memmove(block.data(), block.data() + took, kept);
  }
  close(fd);
  if (d.invalid) return {path + " is not valid UTF-8 text"};
  if (d.holdsbreak)
    return {path + " holds the character \xc3\xbf (U+00FF), which the text field keeps for line breaks"};
  const std::string faithfully = path + " cannot be edited faithfully: ";
  if (d.lonecr) return {faithfully + "it has a carriage return that is not part of a CRLF line end"};
  if (d.crlf && d.lf) return {faithfully + "it mixes CRLF and LF line ends"};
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
