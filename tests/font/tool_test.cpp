// The orbivane-font tool end to end: each command, and the errors a user meets.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "colour/blend.h"
#include "font/font.h"
#include "tests/run_program.h"

namespace orbivane {
namespace {

namespace fs = std::filesystem;
using testing::Slurp;
using Result = testing::ProgramResult;

class FontTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::ScratchDir("font-tool");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Only joins the name to the folder and creates nothing, so it can also name files that must be
  // missing, such as none.ift in the error table.
  fs::path Out(const std::string& name) const { return dir_ / name; }

  Result Run(const std::vector<std::string>& args) const {
    return testing::RunProgram("timeout 60", ORBIVANE_FONT_TOOL, args, dir_);
  }
  // Runs the tool from sh once sh has run setup (e.g. "exec >/dev/full").
  Result RunAfter(const std::string& setup, const std::vector<std::string>& args) const {
    return testing::RunProgram("sh -c " + testing::ShellQuoted(setup + "; exec \"$@\"") + " sh", ORBIVANE_FONT_TOOL,
                               args, dir_);
  }
  // Runs the tool as on a full disk: no file may grow (the signal that would say so ignored). Its
  // standard error comes through a pipe, which the limit leaves alone.
  Result RunOnAFullDisk(const std::vector<std::string>& args) const {
    int err[2];
    if (pipe(err) != 0) return {-1, "", "no pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit none{0, 0};
      setrlimit(RLIMIT_FSIZE, &none);
      dup2(err[1], 2);
      close(err[0]);
      close(err[1]);
      std::vector<std::string> words = {ORBIVANE_FONT_TOOL};
      words.insert(words.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(err[1]);
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", said};
  }
  // Names in the scratch folder starting with a dot: temporary files left behind.
  int Hidden() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) n += e.path().filename().string()[0] == '.';
    return n;
  }

  // The inputs lie outside the scratch folder and are shared by the tests, so a test may read them
  // but must write its results through Out.
  std::string font_ = std::string(ORBIVANE_ASSETS_DIR) + "/vemofont.ift";
  std::string bdf_ = std::string(ORBIVANE_ASSETS_DIR) + "/9x18-ISO8859-1.bdf";
  std::string ttf_ = std::string(ORBIVANE_FACES_DIR) + "/probe.ttf";
  fs::path dir_;
};

TEST_F(FontTool, InfoShowsNameAuthorAndMetrics) {
  Result r = Run({"info", font_});
  EXPECT_EQ(r.status, 0) << r.err;
  // The report is searched for pieces of text, so its layout and order may change freely. The
  // values are those the embedded font is built with further down: cell 12x18, spacing 1 and -1,
  // base 0 and top 65535.
  for (const char* want : {"Fixed 9x18", "Misc (public domain)", "12 x 18", "1 horizontal, -1 vertical", "0, 65535"})
    EXPECT_NE(r.out.find(want), std::string::npos) << want << " in:\n" << r.out;
}

TEST_F(FontTool, VersionAndHelpGoToStandardOutput) {
  Result v = Run({"--version"});
  EXPECT_EQ(v.status, 0);
  // The version line is compared whole, since scripts may read it, while the help text is only
  // searched for its usage line and can grow.
  EXPECT_EQ(v.out, std::string("orbivane-font ") + ORBIVANE_PROJECT_VERSION + "\n");
  EXPECT_EQ(v.err, "");
  Result h = Run({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("orbivane-font --help | --version"), std::string::npos) << h.out;
  EXPECT_EQ(h.err, "");
}

TEST_F(FontTool, Errors) {
  struct Row {
    const char* note;
    std::vector<std::string> args;
    int status;
    const char* message;
  } rows[] = {
      {"no command", {}, 2, "no command"},
      {"unknown command", {"explode"}, 2, "unknown command"},
      {"not a font", {"info", bdf_}, 1, "is not a font file"},
      {"missing file", {"info", Out("none.ift").string()}, 1, "cannot open"},
      {"missing argument", {"export", font_}, 2, "export takes"},
      {"unknown mode", {"render", font_, "x", Out("a.png").string(), "--mode", "blendnothing"}, 2, "unknown blend mode"},
      {"bad colour", {"render", font_, "x", Out("a.png").string(), "--color", "red"}, 2, "AARRGGBB"},
      {"bad width", {"render", font_, "x", Out("a.png").string(), "--width", "0"}, 2, "--width"},
      {"option without value", {"render", font_, "x", Out("a.png").string(), "--width"}, 2, "needs a value"},
      {"unknown option", {"info", font_, "--fast", "1"}, 2, "unknown option"},
      {"unwritable output", {"render", font_, "x", Out("no/dir/a.png").string()}, 1, "cannot write"},
      {"export to a missing folder", {"export", font_, Out("no/dir/f").string()}, 1, "cannot write"},
      {"build from a file that is no font", {"build", font_, Out("b.ift").string()}, 1, "is not a font file"},
      // Regression: a name the file cannot hold gave a file that reads back wrong, and success.
      {"build with a name a font file cannot hold", {"build", bdf_, Out("n.ift").string(), "--name", "\xc5\x81"},
       1, "cannot store"},
      {"unknown sheet encoding", {"build", bdf_, Out("s.ift").string(), "--sheet", "palette"}, 2, "--sheet"},
      {"a scalable face without a size", {"build", ttf_, Out("t.ift").string()}, 2, "give the size in pixels with --size"},
      {"a size that is no number", {"build", ttf_, Out("t.ift").string(), "--size", "big"}, 2, "--size wants a whole"},
      {"a size out of range", {"build", ttf_, Out("t.ift").string(), "--size", "0"}, 2, "--size wants 1 to 256"},
      {"a bitmap face at another size", {"build", bdf_, Out("t.ift").string(), "--size", "16"}, 2,
       "is a bitmap font of 18 pixels, not 16"},
      {"a face cut short", {"build", Out("cut.ttf").string(), Out("t.ift").string(), "--size", "10"}, 1, "cut.ttf "},
      {"a missing face", {"build", Out("none.ttf").string(), Out("t.ift").string(), "--size", "10"}, 1, "cannot open"},
      {"a range that is no block", {"build", ttf_, Out("t.ift").string(), "--size", "10", "--ranges", "greek,elvish"},
       2, "not \"elvish\""},
  };
  std::ofstream(Out("cut.ttf"), std::ios::binary) << Slurp(ttf_).substr(0, 200);
  for (const Row& r : rows) {
    Result got = Run(r.args);
    EXPECT_EQ(got.status, r.status) << r.note << ": " << got.err;
    EXPECT_NE(got.err.find(r.message), std::string::npos) << r.note << ": " << got.err;
    if (r.status == 1) {
      EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << r.note << ": " << got.err;
    }
  }
  EXPECT_FALSE(fs::exists(Out("t.ift"))) << "a refused face leaves no file";
  EXPECT_FALSE(fs::exists(Out("n.ift"))) << "a refused font leaves no file";
}

Ref<Font> ReadFontFile(const fs::path& path);

TEST_F(FontTool, BuildsAFontSetWithRangesAndInfoListsIt) {
  const std::string dejavu = std::string(ORBIVANE_FACES_DIR) + "/dejavu-sans-subset.ttf";
  Result b = Run({"build", dejavu, Out("set.ift").string(), "--size", "16", "--ranges", "cyrillic,U+20AC",
                  "--sheet", "indexed"});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(Slurp(Out("set.ift")).substr(0, 4), "gset");
  Result i = Run({"info", Out("set.ift").string()});
  ASSERT_EQ(i.status, 0) << i.err;
  for (const char* want : {"DejaVu Sans Book 16", "pages:     3\n", "  U+0000-00FF  256 glyphs\n",
                           "  U+0400-04FF  256 glyphs\n", "  U+2000-20FF  1 glyph\n", "missing:   its replacement glyph"})
    EXPECT_NE(i.out.find(want), std::string::npos) << want << " in:\n" << i.out;
  Ref<Font> f = ReadFontFile(Out("set.ift"));
  ASSERT_TRUE(f && f->set);
  EXPECT_NE(i.out.find("kerning:   " + std::to_string(f->set->KerningPairs().size()) + " pairs"), std::string::npos)
      << i.out;
  EXPECT_GT(f->set->KerningPairs().size(), 100u);
  // A one-page font says so.
  Result plain = Run({"info", font_});
  EXPECT_NE(plain.out.find("pages:     1\n"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("kerning:   0 pairs\nmissing:   a box\n"), std::string::npos) << plain.out;
  // render draws the set's glyphs: the Cyrillic line is as wide as the set measures it.
  Result r = Run({"render", Out("set.ift").string(), "\xd0\x9f\xd1\x80\xd0\xb8", Out("p.png").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  Ref<Stream> in = ReadStream(FromUtf8(Out("p.png").string()));
  ASSERT_TRUE(in);
  Ref<Pixmap> png = readpngstream(*in);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->Width(), f->Size(u"\u041F\u0440\u0438").x);
}

TEST_F(FontTool, ExportReplacesTheExtension) {
  Result r = Run({"export", font_, Out("copy.ift").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(Out("copy.png")));
  // The length 8 is passed because the literal holds zero bytes; without it the string would end
  // after \x01 and the comparison would fail.
  EXPECT_EQ(Slurp(Out("copy.dat")).substr(0, 8), std::string("SFNT\x01\0\0\0", 8));
}

TEST_F(FontTool, RenderWrapsAndColours) {
  // Five characters of about 9 pixels cannot fit in 30, so the text breaks at its space and gives
  // two lines that both start with 'H'. That lets one set of pixel checks serve for both.
  Result r = Run({"render", font_, "Hi Hi", Out("hi.png").string(), "--width", "30", "--color", "80FF0000"});
  ASSERT_EQ(r.status, 0) << r.err;
  Ref<Stream> s = ReadStream(FromUtf8(Out("hi.png").string()));
  ASSERT_TRUE(s);
  Ref<Pixmap> p = readpngstream(*s);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Width(), 30);
  EXPECT_EQ(p->Height(), 35);  // lines at 0 and 17 (vspacing -1), the last 18 high
  // The stem of 'H' (column 1 of the glyph, rows 4 to 13; the bar is row 8) on both lines, in the override colour
  // composited over transparent black; everything else stays transparent.
  uint32_t ink = blendargb(0x80FF0000, 0, 255, 15);
  // Row 6 of the cell lies in the stem but misses the bar at row 8, so column 1 has ink and column
  // 4, between the stems, has none. For the second line this is row 17 + 6 = 23 of the picture.
  for (int line : {0, 17}) {
    EXPECT_EQ(p->ReadPixel(1, line + 6), ink) << "line at " << line;
    EXPECT_EQ(p->ReadPixel(4, line + 6), 0u) << "line at " << line;
  }

  // A mode picked by name: white multiplied with the transparent black beneath gives black.
  Result d = Run({"render", font_, "H", Out("h.png").string(), "--mode", "blendmultiply"});
  ASSERT_EQ(d.status, 0) << d.err;
  Ref<Stream> s2 = ReadStream(FromUtf8(Out("h.png").string()));
  Ref<Pixmap> q = readpngstream(*s2);
  ASSERT_TRUE(q);
  // No --width is given here, so the picture is as wide as its text: 9 pixels for one 'H'.
  EXPECT_EQ(q->Width(), 9);
  EXPECT_EQ(q->ReadPixel(1, 6), 0xFF000000u);
  // Between the stems the result stays fully transparent, so the mode gives opaque black only
  // where the glyph has ink.
  EXPECT_EQ(q->ReadPixel(4, 6), 0u);
}

// Gives null when the file cannot be opened, so callers assert the result before they read a
// field.
Ref<Font> ReadFontFile(const fs::path& path) {
  Ref<Stream> s = ReadStream(FromUtf8(path.string()));
  return s ? Font::Read(*s) : nullptr;
}

// A TrueType face at a size, anti-aliased or 1-bit (a flag may stand anywhere), and a gzip-compressed
// PCF face at its own size; each reads back as the font the face gives.
TEST_F(FontTool, BuildsFromTrueTypeAndBitmapFaces) {
  // The second build differs from the first in two ways, 1-bit glyphs and an indexed sheet, yet
  // must keep the same metrics. The third gives no --size because a bitmap face has only its own.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"build", ttf_, Out("smooth.ift").string(), "--size", "10"},
           {"build", "--mono", ttf_, Out("sharp.ift").string(), "--size", "10", "--sheet", "indexed"},
           {"build", std::string(ORBIVANE_FACES_DIR) + "/probe.pcf.gz", Out("pcf.ift").string()}}) {
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << args[2] << ": " << r.err;
    EXPECT_EQ(r.err, "");
  }
  Ref<Font> smooth = ReadFontFile(Out("smooth.ift")), sharp = ReadFontFile(Out("sharp.ift")),
            pcf = ReadFontFile(Out("pcf.ift"));
  ASSERT_TRUE(smooth && sharp && pcf);
  // The name gets the size added, and the line height of 13 comes from the face's own metrics: it
  // is more than the 10 pixels asked for.
  EXPECT_EQ(std::tie(smooth->name, smooth->maxw, smooth->charh, smooth->base, smooth->top),
            std::make_tuple(String(u"Orbivane Probe 10"), 7, 13, 10, 2));
  // Smoothing may change only how the edges look. If the widths differed, the same text would take
  // a different length in the two fonts.
  EXPECT_EQ(smooth->charw, sharp->charw);
  EXPECT_EQ(std::tie(pcf->name, pcf->author, pcf->maxw, pcf->charh), std::make_tuple(String(u"Probe Bitmap 8"),
            String(u"Orbivane"), 6, 8));
  // Coverage as alpha: the slopes of 'A' are partly opaque in one and not in the other.
  auto partial = [](const Font& f) {
    Ref<Pixmap> a = ImagePixmap(f.image, 'A');
    // Counts the pixels that are neither clear nor solid. An alpha of 0 or 255 leaves remainder 0
    // when divided by 255, while 1 to 254 leave themselves, so 128 counts and 255 does not.
    int n = 0;
    for (int y = 0; y < a->Height(); ++y)
      for (int x = 0; x < a->Width(); ++x) n += (a->ReadPixel(x, y) >> 24) % 255 != 0;
    return n;
  };
  EXPECT_GT(partial(*smooth), 0);
  EXPECT_EQ(partial(*sharp), 0);
}

// The embedded font is the documented build with an indexed sheet; with the default truecolour
// sheet the same build gives a larger file holding the same font, field for field, pixel for pixel.
TEST_F(FontTool, BuildReproducesTheEmbeddedFont) {
  // The empty string at index 2 holds the place of the output path and must be filled in before
  // the list is run.
  const std::vector<std::string> build = {"build", bdf_, "", "--cell", "12x18", "--hspacing", "1", "--vspacing", "-1",
                                          "--base", "0", "--top", "65535", "--name", "Fixed 9x18", "--author",
                                          "Misc (public domain)"};
  std::vector<std::string> indexed = build, truecolour = build;
  indexed[2] = Out("indexed.ift").string();
  // The extra option goes at the end, so the positions of the arguments before it do not shift.
  indexed.insert(indexed.end(), {"--sheet", "indexed"});
  truecolour[2] = Out("truecolour.ift").string();
  for (const auto& args : {indexed, truecolour}) {
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Compared byte for byte. A change in how the tool writes a font or encodes its sheet fails here
  // even if the font reads back the same, until the embedded file is built again.
  EXPECT_EQ(Slurp(Out("indexed.ift")), Slurp(font_));
  EXPECT_GT(Slurp(Out("truecolour.ift")).size(), Slurp(font_).size());

  Ref<Font> a = ReadFontFile(font_), b = ReadFontFile(Out("truecolour.ift"));
  ASSERT_TRUE(a && b);
  // The tuples hold references, so the fields are compared in place. A new field of the font has
  // to be added on both sides to be covered.
  EXPECT_EQ(std::tie(a->name, a->author, a->charh, a->maxw, a->base, a->top, a->hspacing, a->vspacing, a->charw),
            std::tie(b->name, b->author, b->charh, b->maxw, b->base, b->top, b->hspacing, b->vspacing, b->charw));
  Ref<Pixmap> pa = a->constructpixmap(), pb = b->constructpixmap();
  // The row comparison below takes 4 bytes a pixel and compares raw memory, so both pixmaps must
  // first be known to share this format and, next, the same size.
  ASSERT_EQ(pa->Format(), PixelFormat::RGBA8888);
  ASSERT_EQ(pb->Format(), PixelFormat::RGBA8888);
  ASSERT_EQ(std::make_pair(pa->Width(), pa->Height()), std::make_pair(pb->Width(), pb->Height()));
  // Goes through Row for each line and compares only the bytes of its pixels, so nothing is
  // assumed about how one row follows another in memory.
  for (int y = 0; y < pa->Height(); ++y)
    ASSERT_EQ(std::memcmp(pa->Row(y), pb->Row(y), std::size_t(pa->Width()) * 4), 0) << "row " << y;
}

// Regression: on a full disk, export said nothing and left files of 0 bytes (over an old sheet, one
// cut off before its end), and build and render left a cut-off file in place of the old one.
TEST_F(FontTool, AFullDiskLeavesTheOldFilesAndSaysSo) {
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> files;  // there before, and left as they were
    std::string fails;               // the file named
  } rows[] = {
      {{"export", font_, Out("sheet.ift").string()}, {"sheet.png", "sheet.dat"}, "sheet.png"},
      {{"build", bdf_, Out("built.ift").string()}, {"built.ift"}, "built.ift"},
      {{"render", font_, "Hello, full disk", Out("text.png").string()}, {"text.png"}, "text.png"},
  };
  for (const Row& row : rows) {
    for (const std::string& f : row.files) std::ofstream(Out(f), std::ios::binary) << "old " << f;
    Result r = RunOnAFullDisk(row.args);
    EXPECT_EQ(r.status, 1) << row.args[0];
    EXPECT_EQ(r.err, "orbivane-font: cannot write " + Out(row.fails).string() + "\n") << row.args[0];
    for (const std::string& f : row.files) EXPECT_EQ(Slurp(Out(f)), "old " + f) << row.args[0];
    EXPECT_EQ(Hidden(), 0) << row.args[0] << ": a temporary file is left";
  }
}

// Regression: help, the version and info said nothing and exited 0 when standard output was full.
TEST_F(FontTool, StandardOutputThatCannotBeWrittenIsAFailure) {
  ASSERT_TRUE(fs::exists("/dev/full"));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"info", font_}, {"--help"}, {"--version"}}) {
    Result r = RunAfter("exec >/dev/full", args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, "orbivane-font: cannot write to standard output: No space left on device\n") << args[0];
  }
}

// Regression: build read /dev/zero until the memory ran out (then aborted), and a FIFO until
// something wrote to it.
TEST_F(FontTool, ReadsOnlyRegularFilesUpTo256MiB) {
  ASSERT_EQ(mkfifo(Out("fifo").c_str(), 0600), 0);
  std::ofstream(Out("huge.ttf"), std::ios::binary) << "";
  fs::resize_file(Out("huge.ttf"), (std::uintmax_t(256) << 20) + 1);  // sparse: it costs no disk
  const std::string fifo = Out("fifo").string(), huge = Out("huge.ttf").string();
  struct Row {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{"build", "/dev/zero", Out("z.ift").string(), "--size", "10"}, "/dev/zero is not a regular file"},
      {{"build", fifo, Out("f.ift").string(), "--size", "10"}, fifo + " is not a regular file"},
      {{"info", fifo}, fifo + " is not a regular file"},
      {{"info", dir_.string()}, dir_.string() + " is not a regular file"},
      {{"build", huge, Out("h.ift").string(), "--size", "10"}, huge + " is larger than 256 MiB, the most orbivane-font reads"},
      {{"render", huge, "x", Out("h.png").string()}, huge + " is larger than 256 MiB, the most orbivane-font reads"},
  };
  for (const Row& row : rows) {
    Result r = Run(row.args);
    EXPECT_EQ(r.status, 1) << row.args[1];
    EXPECT_EQ(r.err, "orbivane-font: " + row.message + "\n") << row.args[1];
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define ORBIVANE_TOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBIVANE_TOOL_ASAN 1
#endif
#endif

// Regression: memory running out aborted the tool (status 134) instead of a line and status 1.
TEST_F(FontTool, MemoryRunningOutIsOneLineAndStatus1) {
#ifdef ORBIVANE_TOOL_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
  std::ofstream(Out("big.ttf"), std::ios::binary) << "";
  fs::resize_file(Out("big.ttf"), std::uintmax_t(200) << 20);
  Result r = RunAfter("ulimit -v 150000", {"build", Out("big.ttf").string(), Out("b.ift").string(), "--size", "10"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "orbivane-font: out of memory\n");
}

}  // namespace
}  // namespace orbivane
