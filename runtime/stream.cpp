/*
 * Builds the little-endian primitives on two virtual calls, ReadSome and WriteBytes, so each kind
 * of stream supplies only raw access. Memory and block streams copy from a buffer and advance a
 * read position. ReadStream and WriteStream choose by prefix between the table of registered
 * blocks and the file system, so a block must be registered before its name is opened.
 */
#include "runtime/stream.h"

#include "runtime/file_stream_internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace orbivane {

// ---- exact reads and primitives ------------------------------------------------------------------

void Stream::ReadBytes(void* buf, std::size_t n) {
  auto* p = static_cast<uint8_t*>(buf);
  // ReadSome may return fewer bytes than asked, so this repeats until n is met; bytes taken before
  // a failure stay consumed.
  while (n > 0) {
    std::size_t got = ReadSome(p, n);
    if (got == 0) throw StreamError(kReadError);
    p += got;
    n -= got;
  }
}

int32_t Stream::ReadByte() {
  uint8_t b;
  ReadBytes(&b, 1);
  return b;
}

int32_t Stream::ReadShort() {
  uint8_t b[2];
  ReadBytes(b, 2);
  return b[0] | (b[1] << 8);
}

int32_t Stream::ReadInt() {
  uint8_t b[4];
  ReadBytes(b, 4);
  // The top byte is widened to unsigned first, since 0x80 or more shifted by 24 would reach an
  // int's sign bit. Bytes FE FF FF FF give -2.
  uint32_t v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return static_cast<int32_t>(v);
}

void Stream::WriteByte(int32_t v) {
  uint8_t b = static_cast<uint8_t>(v);
  WriteBytes(&b, 1);
}

void Stream::WriteShort(int32_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  WriteBytes(b, 2);
}

void Stream::WriteInt(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                  static_cast<uint8_t>(u >> 24)};
  WriteBytes(b, 4);
}

void Stream::WriteString(const String& s) {
  for (char16_t c : s) WriteByte(c);
}

// ---- memory and block streams ----------------------------------------------------------------------

MemoryStream::MemoryStream(const void* bytes, std::size_t n)
    : data_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n) {}

std::size_t MemoryStream::ReadSome(void* buf, std::size_t n) {
  // The inner min keeps the unsigned subtraction from wrapping.
  std::size_t k = std::min(n, data_.size() - std::min(pos_, data_.size()));
  if (k) std::memcpy(buf, data_.data() + pos_, k);
  pos_ += k;
  return k;
}

void MemoryStream::WriteBytes(const void* buf, std::size_t n) {
  auto* p = static_cast<const uint8_t*>(buf);
  // pos_ stays put, so appended bytes are still ahead of the reader.
  data_.insert(data_.end(), p, p + n);
}

std::size_t BlockStream::ReadSome(void* buf, std::size_t n) {
  std::size_t k = std::min(n, size_ - std::min(pos_, size_));
  if (k) std::memcpy(buf, data_ + pos_, k);
  pos_ += k;
  return k;
}

void BlockStream::WriteBytes(const void*, std::size_t) { throw StreamError(kWriteError); }

// ---- embedded blocks, and opening ---------------------------------------------------------------

namespace {

struct Block {
  const uint8_t* bytes;
  std::size_t size;
};

std::map<String, Block>& embedded() {
  static std::map<String, Block> blocks;
  return blocks;
}

const String kIncbin = u"incbin::";

// A url shorter than the prefix compares unequal; nothing throws.
bool IsIncbin(const String& url) { return url.compare(0, kIncbin.size(), kIncbin) == 0; }

}  // namespace

void RegisterEmbedded(const String& name, const uint8_t* bytes, std::size_t size) {
  // Only the pointer is kept, and registering a name again replaces its block.
  embedded()[name] = Block{bytes, size};
}

Ref<Stream> ReadStream(const String& url) {
  if (IsIncbin(url)) {
    auto it = embedded().find(url.substr(kIncbin.size()));
    // An unknown name is not tried as a file path.
    if (it == embedded().end()) return nullptr;
    return std::make_shared<BlockStream>(it->second.bytes, it->second.size);
  }
  return OpenFileToRead(ToUtf8(url));
}

Ref<Stream> WriteStream(const String& url) {
  if (IsIncbin(url)) return nullptr;
  return OpenFileToWrite(ToUtf8(url));
}

void CloseStream(const Ref<Stream>& s) {
  if (s) s->Close();
}

}  // namespace orbivane
