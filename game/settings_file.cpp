// The desktop's settings: one small file under the XDG configuration folder.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "game/settings.h"
#include "game/userdirs.h"

namespace orbivane {

namespace fs = std::filesystem;

namespace {

// The whole file, at most kMaxSettingsBytes; false with why otherwise. A missing file is "".
bool ReadFile(const fs::path& path, std::string& text, std::string& why) {
  text.clear();
  std::error_code ec;
  // The error code tells a missing file from one that could not be looked up: only the first
  // counts as empty text, the second goes on to the read below.
  if (!fs::exists(path, ec) && !ec) return true;
  std::ifstream in(path, std::ios::binary);
  // One byte over the limit is asked for, so a file of exactly 65536 bytes still fits, while a
  // longer one fills all 65537 and is caught by the size check.
  text.resize(kMaxSettingsBytes + 1);
  if (in) in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(in ? text.size() : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (text.size() > kMaxSettingsBytes) {
    why = path.string() + " is larger than " + std::to_string(kMaxSettingsBytes / 1024) + " KiB";
    return false;
  }
  if (!in.eof()) {  // NOTE: a short read that did not reach the end is an error (a folder, say)
    why = "cannot read " + path.string();
    return false;
  }
  return true;
}

class SettingsFileStore : public SettingsStore {
 public:
  explicit SettingsFileStore(fs::path path) : path_(std::move(path)) {}

  bool Read(std::string& text, std::string& why) override {
    if (path_.empty()) {
      why = "no folder for them (neither XDG_CONFIG_HOME nor HOME is set)";
      return false;
    }
    return ReadFile(path_, text, why);
  }

  bool Write(const std::string& text, std::string& why) override {
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    // The name sits in the target's own folder so that the rename stays within one file system,
    // and the process id keeps two running games from sharing it.
    const fs::path temp = path_.string() + ".new-" + std::to_string(getpid());
    {
      // The inner block closes the stream before the rename.
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << text;
      // Pushes the buffered bytes out now, so that a full disk shows in the check below and not
      // unseen in the destructor.
      out.flush();
      if (!out) {
        fs::remove(temp, ec);
        why = "cannot write " + temp.string();
        return false;
      }
    }
    fs::rename(temp, path_, ec);
    if (ec) {
      fs::remove(temp, ec);
      why = "cannot replace " + path_.string();
      return false;
    }
    std::string back;
    if (!ReadFile(path_, back, why) || back != text) {
      if (why.empty()) why = path_.string() + " did not read back as written";
      return false;
    }
    return true;
  }

 private:
  fs::path path_;
};

}  // namespace

fs::path SettingsPath() {
  const fs::path base = XdgBaseDir("XDG_CONFIG_HOME", ".config");
  // An empty base stays empty, because SettingsFileStore::Read takes an empty path as no folder;
  // adding names to it would give a relative path.
  return base.empty() ? base : base / "orbivane" / "settings.conf";
}

std::unique_ptr<SettingsStore> SettingsFile(fs::path path) { return std::make_unique<SettingsFileStore>(std::move(path)); }

std::unique_ptr<SettingsStore> DefaultSettingsStore() { return SettingsFile(SettingsPath()); }

}  // namespace orbivane
