// textfile: a UTF-8 text file as the text field holds it, and back. The field breaks lines at its
// own character 255, so the file's line ends become 255 on loading and return as they were on
// saving; every other character, even one the font cannot draw, is kept as it is.
#pragma once

#include <string>

#include "runtime/strings.h"

struct LoadedText {
  std::string error;        // empty when loaded; otherwise why the file cannot be edited
  orbivane::String text;    // the field's text
  std::string eol = "\n";   // the file's line end ("\n" or "\r\n"), used again on saving
};

// Reads the file at path. A file that does not exist loads as empty text (saving creates it).
// Refused, with the reason: a file that cannot be read, is not valid UTF-8, holds character 255
// (the field's line break) or has line ends the field cannot give back (lone CR, CRLF mixed with LF).
LoadedText LoadText(const std::string& path);

// Saves text with the line end eol: writes a temporary file beside the file, flushes it to disk
// and renames it over the old one, so that the old file stays whole until the new one is complete.
// Returns an empty string on success, else why (the old file is then untouched).
std::string SaveText(const std::string& path, const orbivane::String& text, const std::string& eol);
