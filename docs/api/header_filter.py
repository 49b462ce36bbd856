#!/usr/bin/env python3
"""Doxygen's input filter for the library's headers: their plain // comments, read as the manual.

Each header opens with a comment block that says what the module does; every declaration has the
comment lines right above it or a comment after it on its line. This turns those into
documentation comments for Doxygen, line for line (so Doxygen's line numbers are the header's):
  - the opening block documents the file (its #pragma once line becomes the @file command), and
    its indented lines (the usage sketch) become a code block;
  - comment lines right above a declaration (no blank line between) document it;
  - a comment after code on its line documents that line's member, and comment lines lined up
    under it go on with it;
  - banner lines (// ---- loading ----) and comments inside function bodies stay plain comments.
Characters that mean something to Doxygen or Markdown are escaped outside `code spans`.

  python3 header_filter.py HEADER     (prints the filtered header)
"""
import re
import sys

BANNER = re.compile(r"^\s*//\s*(-{3,}|={3,})")
COMMENT_LINE = re.compile(r"^(\s*)//(?!/)(.*)$")
SPECIAL = re.compile(r"([\\@<>&#%$])")


def escape(text):
    """Text with Doxygen's and Markdown's special characters escaped, code spans left alone."""
    parts = text.split("`")
    for i in range(0, len(parts), 2):
        parts[i] = SPECIAL.sub(r"\\\1", parts[i])
    return "`".join(parts) if len(parts) % 2 == 1 else SPECIAL.sub(r"\\\1", text)


def split_code(line):
    """(code, comment) of a line: comment is the text after a // outside strings, or None."""
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", i):
            return line[:i], line[i + 2:].rstrip("\n")
        i += 1
    return line, None


class Scopes:
    """Brace depth, telling scopes (namespace, class, struct, enum, union) from bodies."""

    OPENER = re.compile(r"\b(namespace|class|struct|enum|union)\b")

    def __init__(self):
        self.stack = []
        self.pending = ""  # code since the last ; { or }, to tell what a { opens

    def in_body(self):
        return any(kind == "body" for kind in self.stack)

    def feed(self, code):
        quote = None
        i = 0
        while i < len(code):
            c = code[i]
            if quote:
                if c == "\\":
                    i += 1
                elif c == quote:
                    quote = None
            elif c in "\"'":
                quote = c
            elif c == "{":
                opens_scope = not self.in_body() and self.OPENER.search(self.pending) and "=" not in self.pending
                self.stack.append("scope" if opens_scope else "body")
                self.pending = ""
            elif c == "}":
                if self.stack:
                    self.stack.pop()
                self.pending = ""
            elif c == ";":
                self.pending = ""
            else:
                self.pending += c
            i += 1


def filter_header(lines):
    """The header's lines, their comments made documentation comments (the same number of lines)."""
    out = list(lines)
    n = len(lines)
    # The opening block: the comment lines before anything else.
    top = 0
    while top < n and COMMENT_LINE.match(lines[top]):
        top += 1
    for i in range(top):
        text = COMMENT_LINE.match(lines[i]).group(2)
        if text.startswith("   ") and text.strip():  # the usage sketch: a code block
            out[i] = "///    " + text + "\n"
        else:
            out[i] = ("/// " + escape(text.strip())).rstrip() + "\n"
    if 0 < top < n and lines[top].strip() == "#pragma once":
        out[top] = "/// @file\n"

    scopes = Scopes()
    trailing = None  # the column of the comment after code on the line before, if any
    i = top
    while i < n:
        m = COMMENT_LINE.match(lines[i])
        if m and not scopes.in_body():
            if trailing is not None and len(m.group(1)) == trailing:  # goes on with it
                out[i] = m.group(1) + "///< " + escape(m.group(2).strip()) + "\n"
                i += 1
                continue
            trailing = None
            # A block of comment lines documents the declaration right below it; only the lines
            # after its last banner line do.
            j = i
            while j < n and COMMENT_LINE.match(lines[j]):
                j += 1
            below = lines[j].strip() if j < n else ""
            if below and not below.startswith(("#include", "}")):
                start = max([k + 1 for k in range(i, j) if BANNER.match(lines[k])], default=i)
                for k in range(start, j):
                    mk = COMMENT_LINE.match(lines[k])
                    out[k] = mk.group(1) + "/// " + escape(mk.group(2).strip()) + "\n"
            i = j
            continue
        code, comment = split_code(lines[i])
        scopes.feed(code)
        trailing = None
        if comment is not None and code.strip() and not comment.startswith("/") and not scopes.in_body():
            out[i] = code + "///< " + escape(comment.strip()) + "\n"
            trailing = len(code)
        i += 1
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.readlines()
    sys.stdout.write("".join(filter_header(lines)))


if __name__ == "__main__":
    main()
