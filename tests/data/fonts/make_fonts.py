#!/usr/bin/env python3
"""Writes the small test faces of this folder, with nothing but the standard library:

  probe.ttf          a TrueType face, 1000 units per em, so that at 10 px one pixel is 100 units
  probe-bold.ttf     the same outlines under another style, with no designer and a copyright
                     string that a font file cannot hold as it is (a line break, a Greek letter)
  latin.ttf          a face with a glyph for every printable Latin-1 code, each a ring of curves
                     and a stem, for measuring a whole build (bench/font)
  probe.bdf          a BDF bitmap face, 8 pixels high
  probe.pcf          the same bitmap face as PCF
  probe.pcf.gz       that PCF compressed with gzip

Every shape sits on the 100-unit grid except the slopes of 'A', so at 10 px the edges of the
other glyphs fall on pixel edges (fully opaque or fully clear pixels) and only 'A' has partial
coverage. The faces are our own work, dedicated to the public domain (see LICENSE.txt).

Run it from anywhere: python3 tests/data/fonts/make_fonts.py
"""
import gzip
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- the TrueType face -----------------------------------------------------------------------

UNITS = 1000
ASCENDER, DESCENDER, LINE_GAP = 800, -300, 100


def rect(x0, y0, x1, y1):
    """A closed contour, clockwise with y up (TrueType's outer direction)."""
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def ring(cx, cy, rx, ry, clockwise=True):
    """A rounded contour: points on the curve at the four extremes, control points (False) at the
    corners between them."""
    pts = [(cx, cy + ry, True), (cx + rx, cy + ry, False), (cx + rx, cy, True), (cx + rx, cy - ry, False),
           (cx, cy - ry, True), (cx - rx, cy - ry, False), (cx - rx, cy, True), (cx - rx, cy + ry, False)]
    return pts if clockwise else [pts[0]] + pts[:0:-1]


# (name, code or None, advance, contours)
GLYPHS = [
    (".notdef", None, 500, [rect(100, 0, 400, 700)]),
    ("space", 0x20, 400, []),
    ("A", 0x41, 600, [[(0, 0), (300, 700), (600, 0)]]),
    ("H", 0x48, 700, [rect(100, 0, 200, 700), rect(500, 0, 600, 700), rect(200, 300, 500, 400)]),
    ("g", 0x67, 500, [rect(100, -300, 400, 400)]),
    ("j", 0x6A, 300, [rect(-100, -300, 100, 500)]),
    ("Eacute", 0xC9, 600, [rect(100, 0, 500, 700), rect(200, 800, 400, 1000)]),
    ("Euro", 0x20AC, 600, [rect(0, 0, 500, 700)]),
]

NAMES = {  # name ID: text
    0: "Copyright: none, dedicated to the public domain by the Orbivane developers",
    1: "Orbivane Probe",
    2: "Regular",
    4: "Orbivane Probe Regular",
    6: "OrbivaneProbe-Regular",
    9: "The Orbivane developers",
}
BOLD_NAMES = {
    0: "\u00a9 none: public domain\n\u03a9 the Orbivane developers",
    1: "Orbivane Probe",
    2: "Bold",
    4: "Orbivane Probe Bold",
    6: "OrbivaneProbe-Bold",
}


def latin_glyphs():
    glyphs = [(".notdef", None, 500, [rect(100, 0, 400, 700)]), ("space", 0x20, 300, [])]
    for c in list(range(0x21, 0x7F)) + list(range(0xA0, 0x100)):
        advance = 400 + c * 37 % 300
        cx, rx, ry = advance // 2, advance * 7 // 20, 200 + c * 53 % 200
        stem_bottom = -200 if c % 3 == 0 else 0
        glyphs.append(("c%02x" % c, c, advance, [ring(cx, ry, rx, ry), ring(cx, ry, rx - 70, ry - 70, False),
                                                  rect(cx + rx - 70, stem_bottom, cx + rx, 2 * ry + 150)]))
    return glyphs


LATIN_NAMES = {0: "Copyright: none, dedicated to the public domain by the Orbivane developers",
               1: "Orbivane Latin", 2: "Regular", 4: "Orbivane Latin", 6: "OrbivaneLatin-Regular"}


def bounds(points):
    xs = [p[0] for p in points] or [0]
    ys = [p[1] for p in points] or [0]
    return min(xs), min(ys), max(xs), max(ys)


def glyf_entry(contours):
    if not contours:
        return b""
    points = [p for c in contours for p in c]
    data = struct.pack(">h4h", len(contours), *bounds(points))
    end = -1
    for c in contours:
        end += len(c)
        data += struct.pack(">H", end)
    data += struct.pack(">H", 0)  # no instructions
    data += bytes([1 if len(p) < 3 or p[2] else 0 for p in points])  # on the curve or not; coordinates as words
    last = (0, 0)
    xs, ys = b"", b""
    for p in points:
        xs += struct.pack(">h", p[0] - last[0])
        ys += struct.pack(">h", p[1] - last[1])
        last = p
    data += xs + ys
    return data + b"\0" * (-len(data) % 4)


def cmap_table(glyphs):
    mapped = sorted((code, gid) for gid, (_, code, _, _) in enumerate(glyphs) if code is not None)
    segments = [(code, code, (gid - code) % 65536) for code, gid in mapped] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    search = 2 ** (n.bit_length() - 1)
    sub = struct.pack(">7H", 4, 16 + 8 * n, 0, 2 * n, 2 * search, search.bit_length() - 1, 2 * n - 2 * search)
    sub += b"".join(struct.pack(">H", s[1]) for s in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", s[0]) for s in segments)
    sub += b"".join(struct.pack(">H", s[2]) for s in segments)
    sub += b"\0\0" * n
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def name_table(names):
    records, strings = b"", b""
    for nid, text in sorted(names.items()):
        raw = text.encode("utf-16-be")
        records += struct.pack(">6H", 3, 1, 0x409, nid, len(raw), len(strings))
        strings += raw
    return struct.pack(">3H", 0, len(names), 6 + len(records)) + records + strings


def os2_table(glyphs):
    codes = [c for _, c, _, _ in glyphs if c is not None]
    avg = sum(g[2] for g in glyphs) // len(glyphs)
    return (struct.pack(">HhHHH", 4, avg, 400, 5, 0) + struct.pack(">10h", *([0] * 10)) +
            struct.pack(">h", 0) + bytes(10) + struct.pack(">4I", 1, 0, 0, 0) + b"ORBV" +
            struct.pack(">3H", 0x40, min(codes), min(max(codes), 0xFFFF)) +
            struct.pack(">3h2H", ASCENDER, DESCENDER, LINE_GAP, 1000, 300) +
            struct.pack(">2I", 1, 0) + struct.pack(">2h3H", 400, 700, 0, 32, 1))


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def sfnt(tables):
    tags = sorted(tables)
    n = len(tags)
    search = 2 ** (n.bit_length() - 1)
    head = struct.pack(">IHHHH", 0x00010000, n, 16 * search, search.bit_length() - 1, 16 * n - 16 * search)
    offset = 12 + 16 * n
    directory, body = b"", b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag.encode(), checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(head + directory + body)
    adjust = (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF
    at = 12 + 16 * n + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index("head")])
    font[at + 8:at + 12] = struct.pack(">I", adjust)
    return bytes(font)


def truetype(names, glyphs=GLYPHS):
    glyf, loca = b"", []
    for _, _, _, contours in glyphs:
        loca.append(len(glyf))
        glyf += glyf_entry(contours)
    loca.append(len(glyf))
    all_points = [p for g in glyphs for c in g[3] for p in c]
    xmin, ymin, xmax, ymax = bounds(all_points)
    lsbs = [bounds([p for c in g[3] for p in c])[0] if g[3] else 0 for g in glyphs]
    npoints = max(sum(len(c) for c in g[3]) for g in glyphs)
    ncontours = max(len(g[3]) for g in glyphs)
    tables = {
        "head": struct.pack(">IIIIHHqq4hHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS, 0, 0,
                            xmin, ymin, xmax, ymax, 0, 6, 2, 0, 0),
        "hhea": struct.pack(">I3hH3h3h4hhH", 0x00010000, ASCENDER, DESCENDER, LINE_GAP,
                            max(g[2] for g in glyphs), min(lsbs), 0, xmax, 1, 0, 0, 0, 0, 0, 0, 0, len(glyphs)),
        "maxp": struct.pack(">I14H", 0x00010000, len(glyphs), npoints, ncontours, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        "hmtx": b"".join(struct.pack(">Hh", g[2], lsb) for g, lsb in zip(glyphs, lsbs)),
        "cmap": cmap_table(glyphs),
        "loca": b"".join(struct.pack(">H", o // 2) for o in loca),
        "glyf": glyf,
        "name": name_table(names),
        "post": struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0),
        "OS/2": os2_table(glyphs),
    }
    return sfnt(tables)


# ---- the bitmap face (BDF and PCF) -----------------------------------------------------------

BITMAP_ASCENT, BITMAP_DESCENT = 6, 2

# (code, advance, x offset, rows from the top of the glyph's box down, with its bottom row's
# offset from the baseline). Code 1 is a control code the face has a glyph for; 'g' descends.
BITMAP_GLYPHS = [
    (1, 6, 0, -1, ["111111", "100001", "100001", "100001", "100001", "111111"]),
    (0x20, 4, 0, 0, []),
    (0x41, 6, 0, 0, ["001100", "010010", "100001", "111111", "100001", "100001"]),
    (0x67, 5, 0, -2, ["01111", "10001", "10001", "01111", "00001", "01110"]),
    (0xE9, 5, 1, 0, ["0010", "0100", "0110", "1111", "1000", "0111"]),
]

BITMAP_PROPS = [  # (name, value): strings and integers
    ("FOUNDRY", "Orbivane"),
    ("FAMILY_NAME", "Probe Bitmap"),
    ("WEIGHT_NAME", "Medium"),
    ("SLANT", "R"),
    ("SETWIDTH_NAME", "Normal"),
    ("PIXEL_SIZE", 8),
    ("POINT_SIZE", 80),
    ("RESOLUTION_X", 75),
    ("RESOLUTION_Y", 75),
    ("SPACING", "P"),
    ("AVERAGE_WIDTH", 50),
    ("CHARSET_REGISTRY", "ISO8859"),
    ("CHARSET_ENCODING", "1"),
    ("FONT_ASCENT", BITMAP_ASCENT),
    ("FONT_DESCENT", BITMAP_DESCENT),
    ("COPYRIGHT", "Public domain"),
]


def bitmap_metrics(glyph):
    code, advance, xoff, yoff, rows = glyph
    width = len(rows[0]) if rows else 0
    # (left bearing, right bearing, advance, ascent, descent) as X11 keeps them
    return xoff, xoff + width, advance, yoff + len(rows), -yoff


def bdf():
    lines = ["STARTFONT 2.1", "FONT -Orbivane-Probe Bitmap-Medium-R-Normal--8-80-75-75-P-50-ISO8859-1",
             "SIZE 8 75 75", "FONTBOUNDINGBOX 6 8 0 -2", "STARTPROPERTIES %d" % len(BITMAP_PROPS)]
    for name, value in BITMAP_PROPS:
        lines.append('%s "%s"' % (name, value) if isinstance(value, str) else "%s %d" % (name, value))
    lines += ["ENDPROPERTIES", "CHARS %d" % len(BITMAP_GLYPHS)]
    for glyph in BITMAP_GLYPHS:
        code, advance, xoff, yoff, rows = glyph
        width = len(rows[0]) if rows else 0
        lines += ["STARTCHAR C%04X" % code, "ENCODING %d" % code, "SWIDTH %d 0" % (advance * 1000 // 8),
                  "DWIDTH %d 0" % advance, "BBX %d %d %d %d" % (width, len(rows), xoff, yoff), "BITMAP"]
        lines += ["%02X" % (int(r.ljust(8, "0"), 2)) for r in rows]
        lines.append("ENDCHAR")
    lines.append("ENDFONT")
    return ("\n".join(lines) + "\n").encode()


# PCF: a table of contents, then tables whose integers follow each table's own byte order (here
# most significant byte first, and bits most significant first, one byte of padding per row).
PCF_FORMAT = 0x0C
PCF_PROPERTIES, PCF_ACCELERATORS, PCF_METRICS, PCF_BITMAPS, PCF_BDF_ENCODINGS = 1, 2, 4, 8, 32


def pcf_properties():
    strings, props = b"", b""
    for name, value in BITMAP_PROPS:
        name_at = len(strings)
        strings += name.encode() + b"\0"
        if isinstance(value, str):
            props += struct.pack(">iBi", name_at, 1, len(strings))
            strings += value.encode() + b"\0"
        else:
            props += struct.pack(">iBi", name_at, 0, value)
    pad = b"\0" * ((4 - len(BITMAP_PROPS) % 4) % 4)
    return struct.pack("<I", PCF_FORMAT) + struct.pack(">i", len(BITMAP_PROPS)) + props + pad + \
        struct.pack(">i", len(strings)) + strings


def pcf_metric(m):
    return struct.pack(">5hH", *m, 0)


def pcf_accelerators():
    metrics = [bitmap_metrics(g) for g in BITMAP_GLYPHS]
    lo = tuple(min(m[i] for m in metrics) for i in range(5))
    hi = tuple(max(m[i] for m in metrics) for i in range(5))
    return struct.pack("<I", PCF_FORMAT) + bytes([1, 0, 0, 0, 1, 0, 0, 0]) + \
        struct.pack(">iii", BITMAP_ASCENT, BITMAP_DESCENT, 0) + pcf_metric(lo) + pcf_metric(hi)


def pcf_metrics():
    return struct.pack("<I", PCF_FORMAT) + struct.pack(">i", len(BITMAP_GLYPHS)) + \
        b"".join(pcf_metric(bitmap_metrics(g)) for g in BITMAP_GLYPHS)


def pcf_bitmaps():
    data, offsets = b"", []
    for _, _, _, _, rows in BITMAP_GLYPHS:
        offsets.append(len(data))
        data += b"".join(bytes([int(r.ljust(8, "0"), 2)]) for r in rows)
    return struct.pack("<I", PCF_FORMAT) + struct.pack(">i", len(BITMAP_GLYPHS)) + \
        b"".join(struct.pack(">i", o) for o in offsets) + struct.pack(">4i", len(data), 0, 0, 0) + data


def pcf_encodings():
    index = [0xFFFF] * 256
    for i, glyph in enumerate(BITMAP_GLYPHS):
        index[glyph[0]] = i
    return struct.pack("<I", PCF_FORMAT) + struct.pack(">5h", 0, 255, 0, 0, 0x20) + \
        b"".join(struct.pack(">H", i) for i in index)


def pcf():
    tables = [(PCF_PROPERTIES, pcf_properties()), (PCF_ACCELERATORS, pcf_accelerators()),
              (PCF_METRICS, pcf_metrics()), (PCF_BITMAPS, pcf_bitmaps()), (PCF_BDF_ENCODINGS, pcf_encodings())]
    offset = 8 + 16 * len(tables)
    toc, body = b"", b""
    for kind, data in tables:
        data += b"\0" * (-len(data) % 4)
        toc += struct.pack("<4I", kind, PCF_FORMAT, len(data), offset + len(body))
        body += data
    return b"\1fcp" + struct.pack("<I", len(tables)) + toc + body


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    write("probe.ttf", truetype(NAMES))
    write("probe-bold.ttf", truetype(BOLD_NAMES))
    write("latin.ttf", truetype(LATIN_NAMES, latin_glyphs()))
    write("probe.bdf", bdf())
    write("probe.pcf", pcf())
    write("probe.pcf.gz", gzip.compress(pcf(), mtime=0))
