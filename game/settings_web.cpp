// The page's settings: the same text as the desktop's file, in the site's local storage.
#include <emscripten.h>

#include "game/settings.h"

namespace orbivane {

namespace {

// The kept text's length in UTF-8 bytes: -1 for none, -2 when the storage is refused.
EM_JS(int, orbivane_settings_length, (), {
  try {
    var text = localStorage.getItem("orbivane.settings");
    return text === null ? -1 : lengthBytesUTF8(text);
  } catch (e) {
    return -2;
  }
});

EM_JS(void, orbivane_settings_read, (char* out, int size), {
  try {
    stringToUTF8(localStorage.getItem("orbivane.settings") || "", out, size);
  } catch (e) {
    stringToUTF8("", out, size);
  }
});

// 1 when kept and read back equal, else 0.
EM_JS(int, orbivane_settings_write, (const char* text), {
  try {
    var value = UTF8ToString(text);
    localStorage.setItem("orbivane.settings", value);
    return localStorage.getItem("orbivane.settings") === value ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

class PageSettings : public SettingsStore {
 public:
  bool Read(std::string& text, std::string& why) override {
    const int n = orbivane_settings_length();
    text.clear();
    if (n == -1) return true;
    if (n < 0) {
      why = "the browser refuses the site's storage";
      return false;
    }
    if (static_cast<std::size_t>(n) > kMaxSettingsBytes) {
      why = "the stored settings are larger than " + std::to_string(kMaxSettingsBytes / 1024) + " KiB";
      return false;
    }
    text.assign(static_cast<std::size_t>(n) + 1, '\0');
    orbivane_settings_read(text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return true;
  }

  bool Write(const std::string& text, std::string& why) override {
    if (orbivane_settings_write(text.c_str())) return true;
    why = "the browser refuses the site's storage, or it is full";
    return false;
  }
};

}  // namespace

std::unique_ptr<SettingsStore> DefaultSettingsStore() { return std::make_unique<PageSettings>(); }

}  // namespace orbivane
