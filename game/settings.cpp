// The settings' format (lines of key=value kept as they came) and the program's settings.
#include "game/settings.h"

#include <utility>

namespace orbivane {

namespace {

bool Space(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Space(s.front())) s.remove_prefix(1);
  while (!s.empty() && Space(s.back())) s.remove_suffix(1);
  return s;
}

// A line's key and value, when it is a setting.
struct Line {
  // Views into the line handed to ReadLine: they are good only while that text lives, so Get
  // copies the value out.
  std::string_view key, value;
};

// The first '=' splits the line, so a value may hold more of them: "a = b=c" gives key "a" and
// value "b=c". A line with no '=' or with a refused key or value is no setting, yet it stays in
// lines_.
std::optional<Line> ReadLine(std::string_view line) {
  // Trim takes only spaces and tabs, so a '\r' left here would make ValidValue refuse the value.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
  if (!Settings::ValidKey(key) || !Settings::ValidValue(value)) return std::nullopt;
  return Line{key, value};
}

// The program's settings, in one place.
struct SettingsModule {
  bool open = false;
  Settings settings;
  std::unique_ptr<SettingsStore> store;  // null: kept for this run only
  bool complained = false;               // a failed write was reported
};

SettingsModule& sm() {
  static SettingsModule m;
  return m;
}

void NotKept(Messages& messages, const std::string& why) {
  messages << "orbivane: settings are kept for this run only: " << why << "\n";
}

}  // namespace

// ---- the format ----------------------------------------------------------------------------------
bool Settings::ValidKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxSettingKey) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool Settings::ValidValue(std::string_view value) {
  // ReadLine trims what it reads, so a value with outer blanks would come back changed. An empty
  // value is allowed.
  if (value.size() > kMaxSettingValue || value != Trim(value)) return false;
  // The cast keeps bytes from 0x80 up (UTF-8 text) from counting as negative, and so as control
  // characters, where char is signed.
  for (char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

Settings Settings::Parse(std::string_view text) {
  Settings s;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // With no '\n' left, end is npos and the rest is the last line. "a=1\n" gives one line, not a
    // second empty one.
    s.lines_.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return s;
}

std::string Settings::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

std::optional<std::string> Settings::Get(std::string_view key) const {
  // Searched from the end, so the last of duplicate keys wins. Set searches the same way and so
  // changes the line read here.
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    if (std::string_view(*it).substr(0, 1) == "#") continue;
    if (auto line = ReadLine(*it); line && line->key == key) return std::string(line->value);
  }
  return std::nullopt;
}

bool Settings::Set(std::string_view key, std::string_view value) {
  // Checked first, so a line break in a value cannot split into a second setting when the text is
  // parsed again.
  if (!ValidKey(key) || !ValidValue(value)) return false;
  std::string line = std::string(key) + "=" + std::string(value);
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    if (std::string_view(*it).substr(0, 1) == "#") continue;
    if (auto old = ReadLine(*it); old && old->key == key) {
      *it = std::move(line);
      return true;
    }
  }
  lines_.push_back(std::move(line));
  return true;
}

// ---- the program's settings ----------------------------------------------------------------------
void OpenSettings(Messages& messages, std::unique_ptr<SettingsStore> store) {
  SettingsModule& m = sm();
  m = SettingsModule{};
  m.open = true;
  std::string text, why;
  if (!store) return;
  // A failed read leaves m.store null, so KeepSetting cannot write over contents that were not
  // read.
  if (!store->Read(text, why)) {
    NotKept(messages, why);
    return;
  }
  m.settings = Settings::Parse(text);
  m.store = std::move(store);
}

std::optional<std::string> Setting(std::string_view key) {
  return sm().open ? sm().settings.Get(key) : std::nullopt;
}

// True only once the store has written the whole text. On false the new value may still hold for
// this run: Set comes before the store is tried.
bool KeepSetting(std::string_view key, std::string_view value, Messages& messages) {
  SettingsModule& m = sm();
  if (!m.open || !m.settings.Set(key, value)) return false;
  if (!m.store) return false;
  std::string why;
  if (m.store->Write(m.settings.Text(), why)) return true;
  // One report per OpenSettings, which clears the flag.
  if (!m.complained) NotKept(messages, why);
  m.complained = true;
  return false;
}

void ResetSettings() { sm() = SettingsModule{}; }

}  // namespace orbivane
