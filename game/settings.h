// settings: the player's choices kept between runs, as lines of key=value. On the desktop they are
// the file $XDG_CONFIG_HOME/orbivane/settings.conf (~/.config/orbivane/settings.conf when
// XDG_CONFIG_HOME is not an absolute path); in the page the same text sits in the site's local
// storage under the key "orbivane.settings". Read once at start (OpenSettings); each change is
// written at once (KeepSetting), to a new file renamed over the old one, and read back.
//
//   OpenSettings(std::cerr);                        // a missing file is no settings yet
//   bool muted = Setting("mute") == "1";
//   KeepSetting("mute", "0", std::cerr);            // false: kept for this run only
//
// The format, for people and for other settings to join: UTF-8 text, one setting a line,
// `key=value`, spaces around the key and the value ignored. A key is letters, digits and ". - _"; a
// value runs to the end of its line and holds no control characters. Blank lines and lines starting
// with # are comments. The last line of a key counts; a line of no setting is kept as it is and
// otherwise ignored, so a file edited by hand keeps its comments and order when a setting changes.
// Keys in use: `mute` (1 muted, 0 not), `game.won` (1 once a game was won: program.h). A new
// setting takes a key of its own, dotted by what it belongs to (say `board.url`).
//
// Limits: a file of more than kMaxSettingsBytes is not read, and then never written over (the
// settings are kept for the run only, with one line saying why); keys up to 64 bytes, values up to
// 1024.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/records.h"

namespace orbivane {

constexpr std::size_t kMaxSettingsBytes = 64 * 1024;
constexpr std::size_t kMaxSettingKey = 64;
constexpr std::size_t kMaxSettingValue = 1024;

// ---- the format ----------------------------------------------------------------------------------
class Settings {
 public:
  // Any text: nothing in it is refused, lines of no setting are kept as they are.
  static Settings Parse(std::string_view text);
  // The text again: every line as it came (a CR before a line end included), a changed setting in
  // place of its last line, a new one at the end; each line ends with a line break.
  std::string Text() const;
  // The value of the last line of key, or none.
  std::optional<std::string> Get(std::string_view key) const;
  // Sets key to value; false (and nothing changed) for a key or value the format cannot hold.
  bool Set(std::string_view key, std::string_view value);
  // Whether the format can hold them (see the top of this file).
  static bool ValidKey(std::string_view key);
  static bool ValidValue(std::string_view value);

 private:
  std::vector<std::string> lines_;
};

// ---- where they are kept -------------------------------------------------------------------------
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The text kept so far ("" when there is none yet); false with a one-line reason when it cannot
  // be read.
  virtual bool Read(std::string& text, std::string& why) = 0;
  // Keeps text in place of what was there; false with a one-line reason when it could not be kept
  // whole (what was there before then stays as it was).
  virtual bool Write(const std::string& text, std::string& why) = 0;
};

#ifndef __EMSCRIPTEN__
// $XDG_CONFIG_HOME/orbivane/settings.conf when XDG_CONFIG_HOME is an absolute path, else
// $HOME/.config/orbivane/settings.conf (HOME from the password database when unset); empty when
// there is no home either.
std::filesystem::path SettingsPath();
// A settings file at path: its folders are made on the first write; a write goes to a new file
// beside it, renamed over it, and is read back.
std::unique_ptr<SettingsStore> SettingsFile(std::filesystem::path path);
#endif
// The desktop's settings file (SettingsPath) or the page's local storage.
std::unique_ptr<SettingsStore> DefaultSettingsStore();

// ---- the program's settings ----------------------------------------------------------------------
// Reads the settings from store. When they cannot be read, one line on messages says so, and
// the settings are kept for this run only. Before it, Setting answers none and KeepSetting keeps
// nothing (tests that never open settings never touch a player's).
void OpenSettings(Messages& messages, std::unique_ptr<SettingsStore> store = DefaultSettingsStore());
// The value of a setting, or none.
std::optional<std::string> Setting(std::string_view key);
// Sets a setting and writes the settings; false when it was not written (the first failure is
// one line on messages; the setting still holds for this run) or the format cannot hold it.
bool KeepSetting(std::string_view key, std::string_view value, Messages& messages);
// Forgets the settings read (none open), for tests.
void ResetSettings();

}  // namespace orbivane
