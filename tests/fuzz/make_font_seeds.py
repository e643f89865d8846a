#!/usr/bin/env python3
"""Writes the font fuzz target's seed fonts into corpus/font/ beside this file.

Three tiny faces drawn here (squares and triangles, no real typeface), so the
repository holds no copy of anyone's font: a TrueType face with a format 4
character map, a composite glyph, a 'kern' table and GPOS pair kerning in both
formats; the same with a format 12 map and no GPOS; and a CFF ('OTTO') face.
Needs fontTools (Debian: fonttools). Run it again only to change the seeds.
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "font")
UPEM = 1000
NAMES = [".notdef", "space", "A", "B", "V", "a", "o", "dash", "ring", "Aring"]
CMAP = {0x20: "space", 0x41: "A", 0x42: "B", 0x56: "V", 0x61: "a", 0x6F: "o", 0x2014: "dash", 0x2DA: "ring",
        0xC5: "Aring"}


def draw(pen, name):
    """Simple shapes: boxes, triangles, a box with a hole, a quadratic curve."""
    def poly(points):
        pen.moveTo(points[0])
        for p in points[1:]:
            pen.lineTo(p)
        pen.closePath()
    if name == ".notdef":
        poly([(50, 0), (50, 700), (450, 700), (450, 0)])
        poly([(100, 50), (400, 50), (400, 650), (100, 650)])
    elif name == "A":
        poly([(0, 0), (300, 720), (600, 0)])
    elif name == "V":
        poly([(0, 720), (600, 720), (300, 0)])
    elif name == "B":
        poly([(80, 0), (80, 720), (500, 720), (500, 0)])
        poly([(160, 80), (420, 80), (420, 640), (160, 640)])
    elif name == "a":
        pen.moveTo((50, 0))
        pen.qCurveTo((50, 500), (450, 500))
        pen.lineTo((450, 0))
        pen.closePath()
    elif name == "o":
        poly([(50, 0), (50, 500), (450, 500), (450, 0)])
    elif name == "dash":
        poly([(0, 250), (0, 320), (1000, 320), (1000, 250)])
    elif name == "ring":
        poly([(200, 760), (300, 860), (400, 760)])


def tt_glyphs():
    glyphs = {}
    for name in NAMES:
        pen = TTGlyphPen(glyphs)
        if name == "Aring":
            pen.addComponent("A", (1, 0, 0, 1, 0, 0))
            pen.addComponent("ring", (1, 0, 0, 1, 0, 0))
        else:
            draw(pen, name)
        glyphs[name] = pen.glyph()
    return glyphs


def metrics():
    widths = {".notdef": 500, "space": 300, "A": 600, "B": 580, "V": 600, "a": 500, "o": 500, "dash": 1000,
              "ring": 600, "Aring": 600}
    return {n: (widths[n], 0) for n in NAMES}


def finish(fb, family):
    fb.setupHorizontalMetrics(metrics())
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()


def kern_table():
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version, sub.coverage, sub.format = 0, 1, 0
    sub.kernTable = {("A", "V"): -80, ("V", "A"): -80, ("V", "o"): -40}
    kern.kernTables = [sub]
    return kern


FEATURES = """
languagesystem DFLT dflt;
@LEFT = [A V];
@RIGHT = [a o];
feature kern {
    lookup pairs { pos A V -90; pos V A -90; } pairs;
    lookup classes { pos @LEFT @RIGHT -30; } classes;
} kern;
"""


def main():
    os.makedirs(OUT, exist_ok=True)

    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(NAMES)
    fb.setupCharacterMap(CMAP)
    fb.setupGlyf(tt_glyphs())
    finish(fb, "Seed Boxes")
    fb.font["kern"] = kern_table()
    fb.addOpenTypeFeatures(FEATURES)
    fb.save(os.path.join(OUT, "boxes-gpos.ttf"))

    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(NAMES)
    fb.setupCharacterMap({**CMAP, 0x1F600: "o"})  # a character past the BMP: format 12
    fb.setupGlyf(tt_glyphs())
    finish(fb, "Seed Boxes Wide")
    fb.font["kern"] = kern_table()
    fb.save(os.path.join(OUT, "boxes-kern-cmap12.ttf"))

    fb = FontBuilder(UPEM, isTTF=False)
    fb.setupGlyphOrder(NAMES)
    fb.setupCharacterMap(CMAP)
    charstrings = {}
    for name in NAMES:
        pen = T2CharStringPen(metrics()[name][0], None)
        if name == "Aring":
            draw(pen, "A")
            draw(pen, "ring")
        elif name == "a":
            pen.moveTo((50, 0))
            pen.curveTo((50, 300), (200, 500), (450, 500))
            pen.lineTo((450, 0))
            pen.closePath()
        else:
            draw(pen, name)
        charstrings[name] = pen.getCharString()
    fb.setupCFF("SeedBoxesCFF", {"FullName": "Seed Boxes CFF"}, charstrings, {})
    finish(fb, "Seed Boxes CFF")
    fb.addOpenTypeFeatures(FEATURES)
    fb.save(os.path.join(OUT, "boxes-cff.otf"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
