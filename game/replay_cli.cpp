// --verify and --export-replay: replay files at the command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "game/cli.h"
#include "game/program.h"
#include "game/records.h"
#include "game/replay_check.h"

namespace orbivane {

namespace {

namespace fs = std::filesystem;

std::string Time(int32_t ms) { return ToUtf8(elapsedtext(ms)) + " s"; }

// A seed as typed, quoted, with quote, backslash and every byte outside printable ASCII escaped.
std::string Quoted(const std::string& text) {
  std::string q = "\"";
  // The bytes are taken as unsigned so that those above 127 give valid indexes into kHex: 0xC3
  // becomes \xc3, from indexes 12 and 3.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') q += '\\';
    if (c >= 0x20 && c <= 0x7e) {
      q += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789abcdef";
      q += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    }
  }
  return q + "\"";
}

// Writes bytes to file through a new file beside it renamed over it, so that a failure leaves
// whatever was there; the bytes are read back before the rename. Empty, or why not.
std::string WriteWhole(const fs::path& file, const std::string& bytes) {
  // The temporary file must share the target's folder, since rename cannot cross file systems; a
  // bare file name has no parent path and means the current folder.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::string temp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  // mkstemp fills in the X's inside temp itself, so from here on temp is the real name of the file
  // it created.
  const int fd = mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  // The mask can be read only by setting one, so it is set to 0 and put straight back. With a mask
  // of 022 the file gets 0644.
  const mode_t mask = umask(0);  // the new file's mode as any other the user makes, not mkstemp's 0600
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::size_t done = 0;
  // write may take fewer bytes than asked, so each round goes on from done.
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // fsync comes before the rename so that the name does not point to data still unwritten. The
  // error text is taken now because close may change errno.
  std::string why = done == bytes.size() && fsync(fd) == 0 ? "" : std::strerror(errno);
  // The file is closed even after a failure, but the first reason is the one kept.
  if (close(fd) != 0 && why.empty()) why = std::strerror(errno);
  if (why.empty()) {
    std::string back;
    // Reading back goes through the size limit too, so bytes beyond kMaxReplayBytes fail here and
    // do not replace the target.
    std::optional<std::string> read = ReadReplayFile(temp, &back);
    if (!read || *read != bytes) why = "what was written does not read back";
  }
  if (why.empty() && std::rename(temp.c_str(), file.c_str()) != 0) why = std::strerror(errno);
  // Only a failure leaves the temporary name behind; after a successful rename it no longer
  // exists.
  if (!why.empty()) unlink(temp.c_str());
  return why;
}

}  // namespace

std::optional<std::string> ReadReplayFile(const fs::path& file, std::string* why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *why = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  char buf[1 << 16];
  // The last block is usually short, which makes read fail with gcount above 0, so both are
  // tested: 70000 bytes come as 65536 and then 4464. An empty file gives an empty string, not
  // nullopt.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    // Checked after each block, so an endless or huge file is dropped at most one block past the
    // limit.
    if (bytes.size() > kMaxReplayBytes) {
      *why = "larger than a replay can be (" + std::to_string(kMaxReplayBytes >> 20) + " MiB)";
      return std::nullopt;
    }
  }
  // The loop ends on a plain end of file and on a read error alike; bad() tells the error apart.
  if (in.bad()) {
    *why = "cannot be read";
    return std::nullopt;
  }
  return bytes;
}

// Returns the exit status: 0 only for a consistent win, with the report on out; otherwise 1, with
// a single line on err.
int VerifyReplayFile(const fs::path& file, std::ostream& out, std::ostream& err) {
  std::string why;
  const std::optional<std::string> bytes = ReadReplayFile(file, &why);
  if (!bytes) {
    err << "orbivane: " << file.string() << ": " << why << "\n";
    return 1;
  }
  const ReplayVerdict v = VerifyReplay(*bytes);
  if (!v.won) {
    err << "orbivane: " << file.string() << ": " << v.reason << "\n";
    return 1;
  }
  // NOTE: a seed that reads is printable ASCII (replay.h), safe on a terminal as it is.
  out << "seed: \"" << v.seedtext << "\" (" << v.seedvalue << ")\n"
      << "time: " << Time(v.ms) << " (" << v.ms << " ms)\n"
      << "verdict: a consistent win (" << v.frames << " frames, recorded by orbivane " << v.version << ")\n";
  return 0;
}

std::string ReplayFileName(const std::string& seed) {
  std::string name;
  for (unsigned char c : seed) {
    // Dots and slashes are replaced too, so the name stays a single path component: "a b/c" gives
    // "a-b-c.replay". A character of two UTF-8 bytes gives two dashes.
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    name += keep ? static_cast<char>(c) : '-';
  }
  return (name.empty() ? std::string("replay") : name) + ".replay";
}

int ExportReplay(const fs::path& records, const std::string& typed, const std::string& to, std::ostream& out,
                 std::ostream& err) {
  // Replays hold the seed in lower case, so the typed one is lowered before the lookup.
  const std::string seed = ToUtf8(LowerCase(FromUtf8(typed)));
  std::string why;
  auto store = RecordStore::OpenToRead(records, &why);
  std::optional<std::string> replay = store ? store->BestReplay(seed) : std::nullopt;
  if (!replay) {
    // why is still empty when the records opened but hold no such replay; a failure to open keeps
    // its own reason.
    if (why.empty()) why = "no win of " + Quoted(seed) + " with a replay in the records";
    err << "orbivane: --export-replay: " << why << "\n";
    return 1;
  }
  ReplayReader in;
  const std::string said = "the replay of the best win of " + Quoted(seed) + ", " +
                           Time(in.Open(*replay) ? in.header().ms : 0) + ".\n";
  if (to == "-") {
    out.write(replay->data(), static_cast<std::streamsize>(replay->size()));
    // Without the flush, a write error still waiting in the buffer would be missed by the test
    // below.
    out.flush();
    if (!out) {
      err << "orbivane: cannot write the replay to standard output\n";
      return 1;
    }
    // out carries the replay's bytes here, so the message goes to err to keep them unmixed.
    err << "Wrote " << said;
    return 0;
  }
  const fs::path file = to.empty() ? fs::path(ReplayFileName(seed)) : fs::path(to);
  if (std::string failed = WriteWhole(file, *replay); !failed.empty()) {
    err << "orbivane: cannot write " << file.string() << ": " << failed << "\n";
    return 1;
  }
  out << "Wrote " << file.string() << ": " << said;
  return 0;
}

}  // namespace orbivane
