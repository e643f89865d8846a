#!/usr/bin/env python3
"""Checks a font the web build cut down before it is embedded in the page.

The page draws text with stb_truetype, which trusts the file completely, so
the build only embeds fonts it made itself (pyftsubset writes every table
afresh) and then reads back here with fontTools, which checks as it parses:
every table the text code reads must parse (head, hhea, maxp, hmtx, cmap, loca
and glyf, kern, GPOS), every glyph's outline must decompile, a simple glyph's
declared box must hold all its points, composite glyphs must name glyphs that
exist, and
every character of the given Unicode ranges that the source font has must
still be there. Exit status 1 with the reason otherwise.

  check_font.py SUBSET.ttf SOURCE.ttf U+0020-007E,U+00A0,...
"""
import sys

from fontTools.ttLib import TTFont

READ_BY_STB = ["head", "hhea", "maxp", "hmtx", "cmap", "loca", "glyf"]


def codepoints(ranges):
    for item in ranges.split(","):
        item = item.strip().upper().replace("U+", "")
        if "-" in item:
            first, last = item.split("-")
            yield from range(int(first, 16), int(last, 16) + 1)
        elif item:
            yield int(item, 16)


def main(subset_path, source_path, ranges):
    font = TTFont(subset_path, lazy=False)
    for tag in READ_BY_STB:
        if tag not in font:
            return f"{subset_path}: no '{tag}' table"
        font[tag]  # parses (and checks) the table
    for tag in ("kern", "GPOS"):
        if tag in font:
            font[tag].compile(font)  # a table that parsed must also write back
    glyf = font["glyf"]
    order = set(font.getGlyphOrder())
    for name in font.getGlyphOrder():
        glyph = glyf[name]
        if glyph.isComposite():
            for component in glyph.components:
                if component.glyphName not in order:
                    return f"{subset_path}: glyph {name} uses a missing glyph {component.glyphName}"
            continue  # its box is the font maker's rounding of its parts
        box = (getattr(glyph, "xMin", 0), getattr(glyph, "yMin", 0), getattr(glyph, "xMax", 0), getattr(glyph, "yMax", 0))
        glyph.recalcBounds(glyf)
        again = (getattr(glyph, "xMin", 0), getattr(glyph, "yMin", 0), getattr(glyph, "xMax", 0), getattr(glyph, "yMax", 0))
        inside = box[0] <= again[0] and box[1] <= again[1] and box[2] >= again[2] and box[3] >= again[3]
        if getattr(glyph, "numberOfContours", 0) > 0 and not inside:
            return f"{subset_path}: glyph {name} declares the box {box} but its points span {again}"
    wanted = set(codepoints(ranges))
    have = set(TTFont(source_path, lazy=True).getBestCmap()) & wanted
    kept = set(font.getBestCmap())
    missing = sorted(have - kept)
    if missing:
        return f"{subset_path}: lost {len(missing)} characters, the first U+{missing[0]:04X}"
    if ord("A") not in kept:
        return f"{subset_path}: has no 'A'"
    return None


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    try:
        problem = main(*sys.argv[1:])
    except Exception as error:  # fontTools raises on anything damaged
        problem = f"{sys.argv[1]}: cannot be read back: {error!r}"
    if problem:
        print("check_font: " + problem, file=sys.stderr)
        sys.exit(1)
