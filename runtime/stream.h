// stream: byte streams over files, memory and blocks embedded in the executable, with the
// little-endian primitives every stored format of the library is built from.
// Error convention: a read that meets the end of the data throws StreamError("Error reading from
// stream"); a failed write throws StreamError("Error writing to stream"), and so does the Close of a
// file being written that cannot be completed. Opening gives nullptr on failure. Nothing else throws.
// A file is written beside its target and takes its place only when closed: until then, and for
// good when any write, flush or the close fails (or the stream is dropped unclosed), the old file
// stays as it was.
//
//   RegisterEmbedded("vemofont.ift", bytes, size);
//   Ref<Stream> s = ReadStream(u"incbin::vemofont.ift");
//   int32_t magic = s->ReadInt();
// Threads: a stream from one thread at a time. The embedded data is one table for the process:
// register every block before other threads open streams; from then on any thread may open and read
// its own streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "list.h"
#include "strings.h"

namespace orbivane {

// The one error type of the runtime: the data ended early or a write failed.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kReadError = "Error reading from stream";
inline constexpr const char* kWriteError = "Error writing to stream";

class Stream {
 public:
  virtual ~Stream() = default;

  // ---- raw access (implemented by each kind of stream) ----
  // Reads up to n bytes; returns how many were read (0 at the end).
  virtual std::size_t ReadSome(void* buf, std::size_t n) = 0;
  // Writes all n bytes or throws StreamError(kWriteError).
  virtual void WriteBytes(const void* buf, std::size_t n) = 0;
  virtual void Flush() {}
  // Ends the stream; a second call does nothing. A file being written is completed here (see
  // WriteStream), which may throw StreamError(kWriteError).
  virtual void Close() {}
  // Bytes consumed or written so far.
  virtual std::size_t Pos() const = 0;
  // True when no byte is left to read.
  virtual bool Eof() = 0;

  // ---- exact reads and the little-endian primitives ----
  // Reads exactly n bytes or throws StreamError(kReadError).
  void ReadBytes(void* buf, std::size_t n);
  int32_t ReadByte();   // 0..255
  int32_t ReadShort();  // 0..65535
  int32_t ReadInt();    // signed 32-bit
  void WriteByte(int32_t v);   // low 8 bits
  void WriteShort(int32_t v);  // low 16 bits
  void WriteInt(int32_t v);
  // Low byte of each code unit, no length, no terminator.
  void WriteString(const String& s);
};

// A stream over bytes in memory: reads from the start, writes append at the end.
class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
  MemoryStream(const void* bytes, std::size_t n);

  std::size_t ReadSome(void* buf, std::size_t n) override;
  void WriteBytes(const void* buf, std::size_t n) override;
  std::size_t Pos() const override { return pos_; }
  bool Eof() override { return pos_ >= data_.size(); }

  const std::vector<uint8_t>& Bytes() const { return data_; }
  void Rewind() { pos_ = 0; }

 private:
  std::vector<uint8_t> data_;
  std::size_t pos_ = 0;
};

// A read-only stream over a block that outlives it (embedded data); writes fail.
class BlockStream : public Stream {
 public:
  BlockStream(const uint8_t* data, std::size_t n) : data_(data), size_(n) {}
  std::size_t ReadSome(void* buf, std::size_t n) override;
  void WriteBytes(const void*, std::size_t) override;
  std::size_t Pos() const override { return pos_; }
  bool Eof() override { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// ---- embedded data -----------------------------------------------------------------------
// Makes a block of the executable readable as "incbin::" + name. The block must outlive the program.
void RegisterEmbedded(const String& name, const uint8_t* bytes, std::size_t size);

// ---- opening and closing -------------------------------------------------------------------
// A file path or an "incbin::" name, opened for reading; nullptr when it cannot be opened.
Ref<Stream> ReadStream(const String& url);
// A file path to write: the bytes go to a new file beside it (in the same folder, named
// ".NAME.XXXXXX"), which CloseStream flushes to the disk and renames over the path, keeping the old
// file's permissions; a symbolic link keeps pointing at the file it named. A device, FIFO, socket or
// /dev/ path (such as /dev/stdout) is written where it is. nullptr when the file cannot be created,
// or exists and may not be written.
Ref<Stream> WriteStream(const String& url);
// Closes the stream. For a file being written, this is when it replaces the old one; a failure
// throws StreamError(kWriteError) and leaves the old file as it was.
void CloseStream(const Ref<Stream>& s);

}  // namespace orbivane
