// png: PNG datastreams on our Stream through libpng (read, write and flush callbacks); the browser
// build, which has no libpng, goes through the page's pngjs under the same rules (png_web.cpp).
// Error convention: a PNG that libpng rejects gives nullptr (reader) or false (writer), and so does
// one with an error libpng calls benign (a tRNS longer than the palette, a chunk out of place); a
// stream that ends early throws StreamError("Error reading from stream") out of the reader.
// Limits: 32768 pixels a side, and 8 MiB for one chunk other than the image data (a longer one is
// an error, refused before anything is allocated for it); memory grows with the rows decoded.
// The reader consumes the stream exactly to the end of the IEND chunk and no further.
//
//   Ref<Pixmap> sheet = ReadPngStream(*stream);      // RGBA8888, RGB888 or I8
//   WritePngStream(*out, *sheet, 9);
// Threads: no shared state (each call keeps its own codec state): any thread, each stream and
// pixmap from one thread at a time.
#pragma once

#include "pixmap.h"
#include "../runtime/stream.h"

namespace orbivane {

// Reads one PNG datastream. 8 bytes that are not the signature give nullptr having consumed exactly
// those 8. 16-bit samples are stripped to 8, palettes, low-depth grey and tRNS are expanded; the
// result is I8 (grey), RGB888 (truecolour) or RGBA8888 (with alpha; grey+alpha becomes RGBA).
Ref<Pixmap> ReadPngStream(Stream& s);
// Writes one PNG datastream of the pixmap at zlib level (clamped to 0..9): grey, truecolour or
// truecolour with alpha by format (BGR/BGRA with red and blue swapped; A8 converted to RGBA).
// filtered false stores every row as it is (PNG filter None): larger for photographs, often smaller
// for flat images such as glyph sheets, and quicker to read back.
bool WritePngStream(Stream& s, const Pixmap& p, int level, bool filtered = true);

// Whether WritePngStreamIndexed can store the pixmap: RGB888 or RGBA8888 of at most 256 colours, in
// a build whose codec writes indexed colour (the desktop one; the browser codec does not).
bool CanWritePngIndexed(const Pixmap& p);
// Writes one indexed-colour PNG datastream of the pixmap at zlib level (clamped to 0..9): a palette
// of its colours in order of first appearance, the smallest bit depth of 1, 2, 4 or 8 that holds
// them, a tRNS chunk for RGBA8888 (so the reader gives RGBA8888 back), rows unfiltered. It reads
// back to an equal pixmap; a two-colour glyph sheet takes a 32nd of the decoded bytes, and loads
// several times faster. False, having written nothing, when CanWritePngIndexed refuses the pixmap.
bool WritePngStreamIndexed(Stream& s, const Pixmap& p, int level);

}  // namespace orbivane
