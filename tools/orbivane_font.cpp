// orbivane-font: inspects, exports, renders and builds font files from the command line.
//
//   orbivane-font info FONTFILE
//   orbivane-font export FONTFILE OUT
//   orbivane-font render FONTFILE TEXT OUT.png [--mode NAME] [--color AARRGGBB] [--width N]
//   orbivane-font build SOURCE OUT [--size PX] [--mono] [--cell WxH] [--hspacing N] [--vspacing N]
//                       [--base N] [--top N] [--name TEXT] [--author TEXT] [--sheet truecolour|indexed]
//                       [--ranges LIST]
//   orbivane-font --help | --version
//
// Exit status: 0 on success, 1 when a file cannot be read, written or understood, 2 on a usage
// error. Every failure prints one line on standard error.
// Files read are regular files of at most 256 MiB; a file written takes the place of the old one
// only once it is whole (WriteStream), and standard output is checked like any file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "colour/blend.h"
#include "font/font.h"
#include "orbivane/version.h"
#include "tools/face.h"

namespace orbivane {
namespace {

// Reads a command word, sorts the arguments after it into plain words and options, and hands them
// to the function for that command. A command checks its own words and option values, then loads,
// draws or builds a font and writes the result. Problems the tool detects are thrown as a Failure,
// which carries the exit status and the message up through whatever was running to main, where it
// is printed. It does not derive from std::exception, so a handler for library exceptions on the
// way up does not swallow it.
struct Failure {
  int status;
  std::string message;
};

[[noreturn]] void Usage(const std::string& why) { throw Failure{2, why}; }
[[noreturn]] void Fail(const std::string& why) { throw Failure{1, why}; }

const char* kUsage =
    "usage: orbivane-font info FONTFILE\n"
    "       orbivane-font export FONTFILE OUT\n"
    "       orbivane-font render FONTFILE TEXT OUT.png [--mode NAME] [--color AARRGGBB] [--width N]\n"
    "       orbivane-font build SOURCE OUT [--size PX] [--mono] [--cell WxH] [--hspacing N]\n"
    "                           [--vspacing N] [--base N] [--top N] [--name TEXT] [--author TEXT]\n"
    "                           [--sheet truecolour|indexed] [--ranges LIST]\n"
    "       orbivane-font --help | --version\n";

// The words that are not options, and the options as name -> value ("" for a flag).
struct Args {
  // The command itself is left out, so words[0] is the first argument after it that is neither an
  // option nor an option's value.
  std::vector<std::string> words;
  std::map<std::string, std::string> options;
};

// Sorts the arguments from argv[2] on, since argv[0] is the program and argv[1] the command.
// Options and words may be mixed in any order, and an option given twice keeps its last value.
Args Split(int argc, char** argv, const std::vector<std::string>& known, const std::vector<std::string>& flags = {}) {
  Args a;
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    // A bare "--" and anything with a single dash count as words, not options.
    if (s.size() > 2 && s.rfind("--", 0) == 0) {
      if (std::find(flags.begin(), flags.end(), s) != flags.end()) {
        a.options[s] = "";
        continue;
      }
      if (std::find(known.begin(), known.end(), s) == known.end()) Usage("unknown option " + s);
      if (i + 1 >= argc) Usage("option " + s + " needs a value");
      // The next argument is taken whatever it looks like, so "--hspacing -2" works, and "--name
      // --mono" makes the name "--mono" without setting the flag.
      a.options[s] = argv[++i];
    } else {
      a.words.push_back(s);
    }
  }
  return a;
}

// stol stops at the first character it cannot use, so the count of characters used must match the
// length: "12px" uses 2 of 4 and is refused. Text with no number, or one too big for long, makes
// stol throw; the empty handler lets that fall through to the same usage error.
int ToInt(const std::string& option, const std::string& text) {
  try {
    std::size_t used = 0;
    long v = std::stol(text, &used, 10);
    // long is wider than int on some platforms, so the range is checked before the cast.
    if (used == text.size() && v >= INT32_MIN && v <= INT32_MAX) return int(v);
  } catch (const std::exception&) {
  }
  Usage(option + " wants a whole number, not \"" + text + "\"");
}

// The most a file the tool reads may hold: the largest font collections are a few tens of MiB.
constexpr off_t kMaxInput = off_t(256) << 20;

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

std::string TooLarge(const std::string& path) { return path + " is larger than 256 MiB, the most orbivane-font reads"; }

// A descriptor open on path, which must be a regular file of at most kMaxInput bytes (*size).
// NOTE: O_NONBLOCK, so that a FIFO is refused instead of waited on; a regular file ignores it.
int OpenInput(const std::string& path, off_t* size) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular || st.st_size > kMaxInput) {
    close(fd);
    Fail(regular ? TooLarge(path) : path + " is not a regular file");
  }
  *size = st.st_size;
  return fd;
}

// The bytes of a regular file of at most kMaxInput bytes.
std::string ReadWholeFile(const std::string& path) {
  off_t size = 0;
  const Descriptor d{OpenInput(path, &size)};
  std::string bytes;
  bytes.reserve(std::size_t(size));
  char buf[1 << 16];
  for (ssize_t n; (n = read(d.fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot read " + path + ": " + std::strerror(errno));
    if (off_t(bytes.size()) + n > kMaxInput) Fail(TooLarge(path));  // it grew meanwhile
    bytes.append(buf, std::size_t(n));
  }
  return bytes;
}

Ref<Font> LoadFontFile(const std::string& path) {
  off_t size = 0;
  close(OpenInput(path, &size));  // what the font reader then opens is a regular file of a bounded size
  FontLoad load = LoadFontWithReason(FromUtf8(path));
  if (!load) Fail(ToUtf8(load.reason));
  return load.font;
}

std::string Text(const String& s) { return ToUtf8(s); }

// U+XXXX, at least four hex digits.
std::string CodeName(int32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
  return buf;
}

// A font set's pages (each with how many glyphs it has), kerning pairs and replacement glyph.
void InfoSet(const Font& f) {
  const std::vector<FontPage> none;
  const std::vector<FontPage>& pages = f.set ? f.set->Pages() : none;
  std::cout << "pages:     " << pages.size() + 1 << "\n"
            << "  " << CodeName(0) << "-" << CodeName(0xFF).substr(2) << "  256 glyphs\n";
  for (const FontPage& p : pages) {
    int n = 0;
    for (int c = 0; c < 256; ++c) n += p.Has(c) ? 1 : 0;
    std::cout << "  " << CodeName(p.block << 8) << "-" << CodeName(p.block << 8 | 0xFF).substr(2) << "  " << n
              << (n == 1 ? " glyph\n" : " glyphs\n");
  }
  std::cout << "kerning:   " << (f.set ? f.set->KerningPairs().size() : 0) << " pairs\n";
  if (f.set && f.set->replacement)
    std::cout << "missing:   its replacement glyph, " << f.set->replacementw << " wide\n";
  else
    std::cout << "missing:   a box\n";
}

void Info(const Args& a) {
  if (a.words.size() != 1) Usage("info takes one font file");
  Ref<Font> f = LoadFontFile(a.words[0]);
  int lo = INT32_MAX, hi = INT32_MIN;
  for (int c = 0; c < 256; ++c) lo = std::min(lo, f->CharWidth(c)), hi = std::max(hi, f->CharWidth(c));
  std::cout << "name:      " << Text(f->name) << "\n"
            << "author:    " << Text(f->author) << "\n"
            << "cell:      " << f->maxw << " x " << f->charh << "\n"
            << "spacing:   " << f->hspacing << " horizontal, " << f->vspacing << " vertical\n"
            << "line:      " << f->height() << "\n"
            << "base, top: " << f->base << ", " << f->top << "\n"
            << "widths:    " << lo << " to " << hi << " (" << f->charw.size() << " entries)\n";
  InfoSet(*f);
}

void Export(const Args& a) {
  if (a.words.size() != 2) Usage("export takes a font file and an output path");
  Ref<Font> f = LoadFontFile(a.words[0]);
  String failed;
  if (f->Export(FromUtf8(a.words[1]), &failed) != 0) Fail("cannot write " + ToUtf8(failed));
}

uint32_t ParseColour(const std::string& text) {
  // The check comes first because stoul alone would also take signs, leading spaces and a 0x
  // prefix. Eight hex digits reach at most FFFFFFFF, which fits, so the conversion cannot throw.
  bool hex = text.size() == 8 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  if (!hex) Usage("--color wants eight hex digits AARRGGBB, not \"" + text + "\"");
  return uint32_t(std::stoul(text, nullptr, 16));
}

// Draws twice: once without a target to learn the extent, then into a pixmap made to that size.
// Options are checked before either pass.
void Render(const Args& a) {
  if (a.words.size() != 3) Usage("render takes a font file, a text and an output PNG");
  Ref<Font> f = LoadFontFile(a.words[0]);
  String text = FromUtf8(a.words[1]);
  blendfunc mode = blendnormal;
  if (auto m = a.options.find("--mode"); m != a.options.end()) {
    mode = FindBlendMode(m->second);
    if (!mode) Usage("unknown blend mode " + m->second);
  }
  if (auto c = a.options.find("--color"); c != a.options.end()) f->setpixcolor(int32_t(ParseColour(c->second)));
  std::optional<Vector> box;
  if (auto w = a.options.find("--width"); w != a.options.end()) {
    int width = ToInt("--width", w->second);
    if (width <= 0) Usage("--width must be positive");
    box = Vector::Create(width, 0, 0);
  }
  Vector extent = f->Draw(text, 0, 0, Font::LALIGN, box, 0, 1);
  // With --width the picture is exactly that wide, even if the text is narrower. The minimum of 1
  // keeps an empty extent from asking for a pixmap without pixels.
  int pw = std::max(1, box ? box->x : extent.x), ph = std::max(1, extent.y);
  Ref<Pixmap> out = CreatePixmap(pw, ph, PixelFormat::RGBA8888, 4);
  if (out->Width() != pw || out->Height() != ph) Fail("the text is too large to render");
  initblend();
  setblendmode(mode, 15);
  f->Draw(text, 0, 0, Font::LALIGN, box, 1, 1, out);
  if (!SavePixmapPNG(out, FromUtf8(a.words[2]), 9)) Fail("cannot write " + a.words[2]);
}

FaceOptions BuildOptions(const Args& a, Font::Sheet& sheet) {
  FaceOptions o;
  for (const auto& [key, value] : a.options) {
    if (key == "--size") {
      o.size = ToInt(key, value);
      if (*o.size < 1 || *o.size > kMaxFaceSize) Usage("--size wants 1 to " + std::to_string(kMaxFaceSize) + " pixels");
    } else if (key == "--mono") {
      o.mono = true;
    } else if (key == "--cell") {
      std::size_t x = value.find('x');
      if (x == std::string::npos) Usage("--cell wants WxH, e.g. 12x18");
      o.cellw = ToInt(key, value.substr(0, x));
      o.cellh = ToInt(key, value.substr(x + 1));
    } else if (key == "--hspacing") {
      o.hspacing = ToInt(key, value);
    } else if (key == "--vspacing") {
      o.vspacing = ToInt(key, value);
    } else if (key == "--base") {
      o.base = ToInt(key, value);
    } else if (key == "--top") {
      o.top = ToInt(key, value);
    } else if (key == "--name") {
      o.name = FromUtf8(value);
    } else if (key == "--author") {
      o.author = FromUtf8(value);
    } else if (key == "--ranges") {
      std::string bad;
      o.ranges = ParseRanges(value, &bad);
      if (!o.ranges)
        Usage("--ranges wants named blocks (latin, latin-ext, greek, cyrillic, punctuation, currency, euro, "
              "arrows, box, kana, cjk, hangul) or U+XXXX-YYYY, not \"" + bad + "\"");
    } else if (key == "--sheet") {
      if (value != "truecolour" && value != "indexed") Usage("--sheet wants truecolour or indexed");
      sheet = value == "indexed" ? Font::Sheet::Indexed : Font::Sheet::Truecolour;
    }
  }
  return o;
}

void Build(const Args& a) {
  if (a.words.size() != 2) Usage("build takes a source font and an output font file");
  Font::Sheet sheet = Font::Sheet::Truecolour;
  const FaceOptions o = BuildOptions(a, sheet);
  const std::string& source = a.words[0];
  const std::string bytes = ReadWholeFile(source);
  Ref<Font> f;
  try {
    f = FontFromFace(bytes, o);
  } catch (const FaceSizeError& e) {
    Usage(source + " " + e.what());
  } catch (const FaceError& e) {
    Fail(source + " " + e.what());
  }
  // Written in memory first: a font the file format cannot hold leaves no file behind.
  MemoryStream file;
  if (f->Write(file, sheet) != 0)
    Fail("cannot store " + source + " in a font file (a name or author above U+00FE, or a "
         "glyph sheet over 1 GiB)");
  Ref<Stream> out = WriteStream(FromUtf8(a.words[1]));
  if (!out) Fail("cannot create " + a.words[1]);
  try {
    out->WriteBytes(file.Bytes().data(), file.Bytes().size());
    CloseStream(out);
  } catch (const StreamError&) {
    Fail("cannot write " + a.words[1]);  // the old file, if any, stays as it was
  }
}

// Standard output, once written: a failed write or flush (a full disk) is a failure like any other.
void FlushOutput() {
  errno = 0;
  std::cout.flush();
  if (!std::cout) Fail("cannot write to standard output" + (errno ? ": " + std::string(std::strerror(errno)) : ""));
}

int Run(int argc, char** argv) {
  if (argc < 2) Usage("no command");
  std::string cmd = argv[1];
  if (cmd == "info") Info(Split(argc, argv, {}));
  else if (cmd == "export") Export(Split(argc, argv, {}));
  else if (cmd == "render") Render(Split(argc, argv, {"--mode", "--color", "--width"}));
  else if (cmd == "build")
    Build(Split(argc, argv,
                {"--size", "--cell", "--hspacing", "--vspacing", "--base", "--top", "--name", "--author", "--sheet",
                 "--ranges"},
                {"--mono"}));
  else if (cmd == "--help" || cmd == "-h" || cmd == "help") std::cout << kUsage;
  else if (cmd == "--version") std::cout << "orbivane-font " ORBIVANE_VERSION "\n";
  else Usage("unknown command " + cmd);
  FlushOutput();
  return 0;
}

}  // namespace
}  // namespace orbivane

int main(int argc, char** argv) {
  try {
    return orbivane::Run(argc, argv);
  } catch (const orbivane::Failure& f) {
    std::cerr << "orbivane-font: " << f.message << "\n";
    if (f.status == 2) std::cerr << orbivane::kUsage;
    return f.status;
  } catch (const std::bad_alloc&) {
    std::cerr << "orbivane-font: out of memory\n";
    return 1;
  }
}
