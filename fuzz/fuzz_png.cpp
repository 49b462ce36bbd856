// readpngstream and readinttable on arbitrary bytes: each returns its result, nothing, or the
// stream's read error. A decoded image stops the stream right after its IEND chunk, has one of the
// three documented formats, and writes back to a PNG that decodes to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "font/font.h"
#include "fuzz/fuzz_check.h"

using namespace orbivane;

namespace {

bool SamePixels(const Pixmap& a, const Pixmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.ReadPixel(x, y) != b.ReadPixel(x, y)) return false;
  return true;
}

void CheckImage(const uint8_t* data, const MemoryStream& in, const Ref<Pixmap>& p) {
  const std::size_t end = in.Pos();
  // The last chunk read is IEND: type, then its CRC, then nothing more taken from the stream.
  FUZZ_CHECK(end >= 8 + 12 && std::memcmp(data + end - 8, "IEND", 4) == 0,
             "the reader stops right after IEND");
  FUZZ_CHECK(p->Width() > 0 && p->Height() > 0, "a decoded image is not empty");
  const PixelFormat f = p->Format();
  FUZZ_CHECK(f == PixelFormat::I8 || f == PixelFormat::RGB888 || f == PixelFormat::RGBA8888,
             "grey, RGB or RGBA");
  MemoryStream out;
  FUZZ_CHECK(writepngstream(out, p, 1) == 1, "a decoded image writes back");
  out.Rewind();
  Ref<Pixmap> again = readpngstream(out);
  FUZZ_CHECK(again && SamePixels(*p, *again), "and reads back the same");
  FUZZ_CHECK(out.Eof(), "the written PNG ends at its IEND");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Ref<Pixmap> image;
  bool image_failed = false;
  {
    MemoryStream in(data, size);
    try {
      image = readpngstream(in);
      if (image) CheckImage(data, in, image);
    } catch (const StreamError& e) {
      FUZZ_CHECK(std::string(e.what()) == kReadError, "the one read error");
      image_failed = true;
    }
  }
  // The table reader is the image reader plus a complement: same outcome, one entry per pixel.
  MemoryStream in(data, size);
  try {
    std::optional<std::vector<int32_t>> table = readinttable(in);
    FUZZ_CHECK(!image_failed, "the table reader fails where the image reader does");
    FUZZ_CHECK(table.has_value() == (image != nullptr), "the table decodes where the image does");
    if (table) {
      FUZZ_CHECK(table->size() == std::size_t(image->Width()) * std::size_t(image->Height()),
                 "one entry per pixel");
      FUZZ_CHECK(uint32_t((*table)[0]) == ~image->ReadPixel(0, 0), "entries are complemented pixels");
    }
  } catch (const StreamError&) {
    FUZZ_CHECK(image_failed, "the table reader fails where the image reader does");
  }
  return 0;
}
