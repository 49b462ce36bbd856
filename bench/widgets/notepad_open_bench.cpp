// Opening a file in notepad against reading its bytes, side by side in one run: 2.8 MB of
// hard-wrapped prose (and the same with every tenth line in Latin-1 accents, so that the decoding
// leaves its plain-ASCII stride), from the file cache.
//   read  the file's bytes into memory (open, fstat, read)
//   open  what notepad does with the file: LoadText (read, decode, check, map its line ends) and
//         the text into a field (marked as saved)
// Thread CPU time of each, alternating; the font and the window, which cost the same for any file,
// are left out of both.
//
//   build-bench/bench/widgets/widgets_notepad_open_bench        # read_ms, open_ms, ratio (open / read)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "textfile.h"
#include "widgets/textfield.h"

namespace orbivane {
namespace {

double ThreadMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// A file of about bytes bytes of prose in lines of at most 72 characters, in the temporary folder.
std::string ProseFile(std::size_t bytes, bool accents) {
  static const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,",
                                "again", "and", "again.", "Orbits", "vane", "slowly", "past", "worlds"};
  std::string text, line;
  for (std::size_t i = 0, lines = 0; text.size() < bytes; ++i) {
    const std::string w = words[(i * 7 + i / 13) % 17];
    if (line.size() + w.size() + 1 > 72) {
      text += line + (accents && ++lines % 10 == 0 ? " caf\xc3\xa9 na\xc3\xafve" : "") + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + w;
  }
  const std::string path = std::string(P_tmpdir) + "/orbivane-open-bench-" + std::to_string(getpid()) +
                           (accents ? "-accents" : "") + ".txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  return bytes;
}

void BM_OpenAgainstRead(benchmark::State& state) {
  const std::string path = ProseFile(2'800'000, state.range(0) != 0);
  double read = 0, opened = 0;
  for (auto _ : state) {
    const double t0 = ThreadMillis();
    benchmark::DoNotOptimize(ReadBytes(path));
    const double t1 = ThreadMillis();
    LoadedText file = LoadText(path);
    textfield field;
    field.text = std::move(file.text);
    field.text.Mark();
    benchmark::DoNotOptimize(field.text.size());
    const double t2 = ThreadMillis();
    read += t1 - t0;
    opened += t2 - t1;
  }
  std::remove(path.c_str());
  state.counters["read_ms"] = read / double(state.iterations());
  state.counters["open_ms"] = opened / double(state.iterations());
  state.counters["ratio"] = opened / read;
  state.SetLabel(state.range(0) ? "2.8 MB, accents every tenth line" : "2.8 MB of ASCII prose");
}
BENCHMARK(BM_OpenAgainstRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace orbivane
