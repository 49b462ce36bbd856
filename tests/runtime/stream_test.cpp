/*
 * Checks the byte streams over memory, embedded blocks and files. Values written must read back in
 * the same little-endian layout, and reading past the end must throw StreamError. Opening
 * something that is missing or cannot be written gives null instead of throwing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "runtime/stream.h"

namespace orbivane {
namespace {

TEST(Stream, LittleEndianPrimitivesRoundTrip) {
  MemoryStream s;
  s.WriteByte(0x1FF);
  s.WriteShort(0x12345);
  s.WriteInt(-2);
  s.WriteString(u"A\u0142");
  // Each write keeps the low bits: 0x1FF becomes FF and 0x12345 becomes 45 23. A string is stored
  // as the low byte of each unit, with no length or end mark, so U+0142 becomes 42.
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0xFF, 0x45, 0x23, 0xFE, 0xFF, 0xFF, 0xFF, 0x41, 0x42}));
  EXPECT_EQ(s.ReadByte(), 255);
  EXPECT_EQ(s.ReadShort(), 0x2345);
  EXPECT_EQ(s.ReadInt(), -2);
  // Reading began at the first byte and took 1 + 2 + 4, leaving the two string bytes.
  EXPECT_EQ(s.Pos(), 7u);
}

TEST(Stream, TruncatedReadsRaiseTheReadError) {
  // Each case holds one byte fewer than its read needs.
  struct Case { int have; int (*read)(Stream&); } cases[] = {
      {0, [](Stream& s) { return s.ReadByte(); }},
      {1, [](Stream& s) { return s.ReadShort(); }},
      {3, [](Stream& s) { return s.ReadInt(); }},
  };
  for (auto c : cases) {
    MemoryStream s(std::vector<uint8_t>(c.have, 7));
    try {
      c.read(s);
      ADD_FAILURE() << "no error with " << c.have << " bytes";
    } catch (const StreamError& e) {
      EXPECT_STREQ(e.what(), "Error reading from stream");
    }
  }
}

TEST(Stream, EmbeddedBlocksAreReadOnly) {
  static const uint8_t bytes[] = {1, 2, 3};
  RegisterEmbedded(u"three.bin", bytes, sizeof bytes);
  auto s = ReadStream(u"incbin::three.bin");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ReadByte(), 1);
  EXPECT_EQ(s->ReadShort(), 3 * 256 + 2);
  EXPECT_TRUE(s->Eof());
  EXPECT_THROW(s->WriteByte(1), StreamError);
  EXPECT_EQ(ReadStream(u"incbin::missing"), nullptr);
  EXPECT_EQ(WriteStream(u"incbin::three.bin"), nullptr);
}

TEST(Stream, FilesWriteAndReadBack) {
  auto dir = std::filesystem::temp_directory_path() / "orbivane_stream_test";
  std::filesystem::create_directories(dir);
  String path = FromUtf8((dir / "x.bin").string());
  {
    auto w = WriteStream(path);
    ASSERT_TRUE(w);
    w->WriteInt(0x746E6F67);
    // Closed before the same path is opened for reading, so that the bytes are in the file.
    CloseStream(w);
  }
  auto r = ReadStream(path);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ReadInt(), 0x746E6F67);
  EXPECT_THROW(r->ReadByte(), StreamError);
  EXPECT_EQ(ReadStream(FromUtf8((dir / "nope.bin").string())), nullptr);
  EXPECT_EQ(WriteStream(FromUtf8((dir / "no/such/dir/x").string())), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orbivane
