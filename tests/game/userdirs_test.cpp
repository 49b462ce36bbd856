#include "game/userdirs.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "records_fixture.h"

namespace orbivane::testing {
namespace {

// The records and the settings both find their folder this way: an absolute XDG folder, else the
// home's, else the password database's home.
TEST(UserDirs, AnAbsoluteXdgFolderElseTheHomes) {
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  const std::string db = pw->pw_dir;
  struct Row {
    std::optional<std::string> xdg, home;
    std::string want;
  } rows[] = {
      {"/x/data", "/h", "/x/data"},
      {"relative/data", "/h", "/h/.local/share"},  // a relative folder is ignored, as XDG says
      {"", "/h", "/h/.local/share"},
      {std::nullopt, "/h", "/h/.local/share"},
      {std::nullopt, "", db + "/.local/share"},
      {std::nullopt, std::nullopt, db + "/.local/share"},
  };
  for (const Row& r : rows) {
    ScopedEnv xdg("XDG_DATA_HOME", r.xdg), home("HOME", r.home);
    EXPECT_EQ(XdgBaseDir("XDG_DATA_HOME", ".local/share"), r.want)
        << "XDG_DATA_HOME=" << r.xdg.value_or("(unset)") << " HOME=" << r.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace orbivane::testing
