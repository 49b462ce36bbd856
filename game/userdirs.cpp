/*
 * Tries its sources in order and stops at the first usable one; a relative path in the variable
 * counts as unset, as XDG asks.
 */
#include "game/userdirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace orbivane {

std::filesystem::path XdgBaseDir(const char* variable, const std::filesystem::path& fallback) {
  if (const char* dir = std::getenv(variable); dir && *dir == '/') return dir;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  // An empty home counts as none, since joining it would give a relative path.
  if (!home || !*home) return {};
  return std::filesystem::path(home) / fallback;
}

}  // namespace orbivane
