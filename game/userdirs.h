// userdirs: the folders where the game keeps its files on the desktop, after the XDG base
// directories: the records under the data home, the settings under the config home.
// Not here: the files themselves (records.h, settings.h).
//
//   fs::path data = XdgBaseDir("XDG_DATA_HOME", ".local/share");   // empty: no home at all
// Threads: any thread; it reads the environment and the password database only.
#pragma once

#include <filesystem>

namespace orbivane {

// $variable when it holds an absolute path, else $HOME/fallback (HOME from the password database
// when unset or empty); empty when there is no home either.
std::filesystem::path XdgBaseDir(const char* variable, const std::filesystem::path& fallback);

}  // namespace orbivane
