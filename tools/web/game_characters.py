#!/usr/bin/env python3
"""The characters the page's game can draw, and a check that a face has them.

Every text the game shows is written in its sources: the string literals of
the game (Scripts/), of the layers it is composed from (platform/, the
desktop's host aside: its text never reaches the page), the card texts among
them, and the page's own lines in the web host's script (EM_JS bodies).
Numbers are ASCII digits; nothing the page draws comes from outside input (no
player names, no file paths: "Saved: ..." is the desktop's). So the set is
printable ASCII, U+FFFD (what a missing character is drawn as) and every
other character written in those sources outside comments, as itself or as
an escape (\\u00b7, \\U0001F331).

  game_characters.py --list [ROOT]            the characters outside ASCII, as U+ ranges
  game_characters.py --check FACE.ttf [ROOT]  exit 1 naming each character FACE lacks
  game_characters.py --check-ranges RANGES [ROOT]
                                              the same against a list of U+ ranges
"""
import os
import re
import sys

SOURCE_DIRS = ["Scripts", "platform"]
LEFT_OUT = [os.path.join("platform", "hosts", "desktop"), os.path.join("platform", "hosts", "headless")]
EXTENSIONS = (".cpp", ".h", ".js")
ESCAPE = re.compile(r"\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8})")


def code_without_comments(text):
    """The text with // and /* */ comments blanked; quoted text is kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
            continue
        if c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")
                                                       or text[i - 1] in "8uUL"):
            m = re.match(r'R"([^()\\ ]{0,16})\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i + m.end())
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append(text[i:end])
                i = end
                continue
        if c in "\"'":
            # A digit separator (192'400) is no quote.
            if c == "'" and i > 0 and text[i - 1].isdigit() and i + 1 < n and text[i + 1] in "0123456789abcdefABCDEF":
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def characters_in(text):
    code = code_without_comments(text)
    found = {ord(ch) for ch in code if ord(ch) > 0x7E}
    for m in ESCAPE.finditer(code):
        found.add(int(m.group(1)[1:], 16))
    return found


def source_files(root):
    for top in SOURCE_DIRS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            rel = os.path.relpath(folder, root)
            if any(rel == skip or rel.startswith(skip + os.sep) for skip in LEFT_OUT):
                dirs[:] = []
                continue
            for name in sorted(files):
                if name.endswith(EXTENSIONS):
                    yield os.path.join(folder, name)


def game_characters(root):
    """{code point: first file that uses it} for every character outside ASCII."""
    used = {}
    for path in source_files(root):
        with open(path, encoding="utf-8") as f:
            for cp in characters_in(f.read()):
                used.setdefault(cp, os.path.relpath(path, root))
    used.setdefault(0xFFFD, "(drawn for a missing character)")
    return used


def needed(root):
    wanted = dict.fromkeys(range(0x20, 0x7F), "(ASCII)")
    wanted.update(game_characters(root))
    return wanted


def as_ranges(points):
    points = sorted(points)
    out, start = [], None
    for k, cp in enumerate(points):
        if start is None:
            start = cp
        if k + 1 == len(points) or points[k + 1] != cp + 1:
            out.append(f"U+{start:04X}" if start == cp else f"U+{start:04X}-{cp:04X}")
            start = None
    return ",".join(out)


def parse_ranges(ranges):
    points = set()
    for item in ranges.split(","):
        item = item.strip().upper().replace("U+", "")
        if "-" in item:
            first, last = item.split("-")
            points.update(range(int(first, 16), int(last, 16) + 1))
        elif item:
            points.add(int(item, 16))
    return points


def missing(have, root):
    return sorted((cp, where) for cp, where in needed(root).items() if cp not in have)


def report(lacking, what):
    for cp, where in lacking:
        print(f"game_characters: {what} lacks U+{cp:04X} {chr(cp)!r}, used in {where}", file=sys.stderr)
    return 1 if lacking else 0


def main(argv):
    default_root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    if len(argv) >= 1 and argv[0] == "--list":
        root = argv[1] if len(argv) > 1 else default_root
        print(as_ranges(game_characters(root)))
        return 0
    if len(argv) >= 2 and argv[0] == "--check":
        from fontTools.ttLib import TTFont

        root = argv[2] if len(argv) > 2 else default_root
        return report(missing(set(TTFont(argv[1], lazy=True).getBestCmap()), root), argv[1])
    if len(argv) >= 2 and argv[0] == "--check-ranges":
        root = argv[2] if len(argv) > 2 else default_root
        return report(missing(parse_ranges(argv[1]), root), "the face's list")
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
