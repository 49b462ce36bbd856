#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

using orbivane::String;

namespace {

constexpr char16_t kFieldBreak = 255;

std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

// Line ends to the field's breaks; sets eol, or gives why the file's line ends cannot come back.
std::string MapLineEnds(const String& in, String& out, std::string& eol) {
  bool crlf = false, lf = false;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == u'\r' && (i + 1 >= in.size() || in[i + 1] != u'\n'))
      return "it has a carriage return that is not part of a CRLF line end";
    if (in[i] == u'\r') continue;  // the CR of a CRLF: the LF that follows becomes the break
    if (in[i] == u'\n') (i > 0 && in[i - 1] == u'\r' ? crlf : lf) = true;
    out.push_back(in[i] == u'\n' ? kFieldBreak : in[i]);
  }
  if (crlf && lf) return "it mixes CRLF and LF line ends";
  eol = crlf ? "\r\n" : "\n";
  return "";
}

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

}  // namespace

LoadedText LoadText(const std::string& path) {
  LoadedText r;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno != ENOENT) r.error = Why("cannot open " + path);
    return r;  // a new file
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return {Why("cannot read " + path)};
  const std::string utf8 = bytes.str();
  const String text = orbivane::FromUtf8(utf8);
  if (orbivane::ToUtf8(text) != utf8) return {path + " is not valid UTF-8 text"};
  if (text.find(kFieldBreak) != String::npos)
    return {path + " holds the character \xc3\xbf (U+00FF), which the text field keeps for line breaks"};
  const std::string why = MapLineEnds(text, r.text, r.eol);
  if (!why.empty()) return {path + " cannot be edited faithfully: " + why};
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
