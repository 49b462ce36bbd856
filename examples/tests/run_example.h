// Runs an example program as a user would, in a fresh folder: what it printed, its exit status,
// and the PNG it wrote (OUT.png in that folder, given as its argument).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "image/png.h"

namespace example {

struct Run {
  int status = -1;
  std::vector<std::string> lines;  // standard output, line by line
  std::filesystem::path dir;       // where it ran; removed by the destructor
  ~Run() { std::filesystem::remove_all(dir); }

  // A PNG the program wrote, as a pixmap, or nullptr.
  orbivane::Ref<orbivane::Pixmap> Png(const std::string& name) const {
    orbivane::Ref<orbivane::Stream> s = orbivane::ReadStream(orbivane::FromUtf8((dir / name).string()));
    return s ? orbivane::ReadPngStream(*s) : nullptr;
  }
};

inline void Start(const std::string& program, Run& run) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  run.dir = std::filesystem::temp_directory_path() / (std::string(test->name()) + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(run.dir);
  std::filesystem::create_directories(run.dir);
  const std::string command = "cd '" + run.dir.string() + "' && '" + program + "' OUT.png > stdout";
  run.status = std::system(command.c_str());
  std::ifstream out(run.dir / "stdout");
  for (std::string line; std::getline(out, line);) run.lines.push_back(line);
}

}  // namespace example
