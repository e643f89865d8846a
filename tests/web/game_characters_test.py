#!/usr/bin/env python3
"""The page's faces are cut to the characters the game draws.

tools/web/game_characters.py finds those characters in the sources; these
cases check that it finds them in strings and escapes but not in comments,
that the list the web build cuts the faces to holds every one the game uses
now, and (where fontTools is installed) that a face cut too small is refused.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
import game_characters  # noqa: E402

SCRIPT = os.path.join(ROOT, "tools", "web", "game_characters.py")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def web_font_list():
    with open(os.path.join(ROOT, "platform", "hosts", "web", "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r'set\(MG_WEB_FONT_UNICODES "([^"]+)"\)', f.read())
    return m.group(1) if m else ""


def run(*args, python=sys.executable):
    return subprocess.run([python, SCRIPT, *args], capture_output=True, text=True)


class Tree:
    """A small source tree: {relative path: text}."""

    def __init__(self, files):
        self.files = files

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="mg-chars-")
        for rel, text in self.files.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return self.root

    def __exit__(self, *exc):
        shutil.rmtree(self.root)


SAMPLE = {
    "Scripts/Panel.cpp": (
        '// A comment with an arrow \u2192 and /* \u2713 */ is not drawn.\n'
        'const char* a = "Room \\u2190 back";\n'
        'const char* b = "5 \u00d7 speed";  // \u2605 in a comment\n'
        'int n = 192\'400; const char* c = "http://x \\u00b7 y";\n'
        '/* a block\n   comment \u2665 */ char32_t d = U\'\u2212\';\n'
        'const char* e = R"(raw \u2022)";\n'
    ),
    "platform/hosts/web/Page.cpp": "EM_JS(void, f, (), { say('Saved \u2026'); /* \u2603 */ });\n",
    "platform/hosts/desktop/Desk.cpp": 'const char* p = "Saved: \u00e9t\u00e9";\n',
}


class FindsTheCharacters(unittest.TestCase):
    def test_strings_and_escapes_count_and_comments_do_not(self):
        with Tree(SAMPLE) as root:
            found = set(game_characters.game_characters(root))
        for cp in (0x2190, 0x00D7, 0x00B7, 0x2212, 0x2022, 0x2026, 0xFFFD):
            self.assertIn(cp, found, f"U+{cp:04X}")
        # In comments, or only on the desktop (its own system font).
        for cp in (0x2192, 0x2713, 0x2605, 0x2665, 0x2603, 0x00E9):
            self.assertNotIn(cp, found, f"U+{cp:04X}")

    def test_a_list_without_a_used_character_is_refused_by_name(self):
        with Tree(SAMPLE) as root:
            short = run("--check-ranges", "U+0020-007E,U+00B7,U+00D7,U+2022,U+2026,U+2212,U+FFFD", root)
            full = run("--check-ranges", "U+0020-007E,U+00B7,U+00D7,U+2022,U+2026,U+2190,U+2212,U+FFFD", root)
        self.assertEqual(short.returncode, 1)
        self.assertIn("U+2190", short.stderr)
        self.assertIn("Scripts/Panel.cpp", short.stderr)
        self.assertEqual(full.returncode, 0, full.stderr)


class ThePagesList(unittest.TestCase):
    def test_holds_every_character_the_game_draws(self):
        ranges = web_font_list()
        self.assertTrue(ranges, "MG_WEB_FONT_UNICODES not found in platform/hosts/web/CMakeLists.txt")
        result = run("--check-ranges", ranges, ROOT)
        self.assertEqual(result.returncode, 0, result.stderr)


def font_tools_python():
    """The Python beside pyftsubset, when it has fontTools."""
    tool = shutil.which("pyftsubset")
    if not tool or not os.path.exists(FONT):
        return None
    with open(tool, encoding="utf-8", errors="replace") as f:
        first = f.readline()
    python = first[2:].strip().split()[0] if first.startswith("#!") else sys.executable
    if subprocess.run([python, "-c", "import fontTools"], capture_output=True).returncode != 0:
        return None
    return python


class ACutFace(unittest.TestCase):
    def test_one_cut_too_small_is_refused_and_the_pages_cut_passes(self):
        python = font_tools_python()
        if python is None:
            self.skipTest("fontTools (pyftsubset) and DejaVu Sans are not installed")
        with tempfile.TemporaryDirectory() as folder:
            for name, ranges, verdict in (("ascii.ttf", "U+0020-007E", 1), ("page.ttf", web_font_list(), 0)):
                out = os.path.join(folder, name)
                subprocess.run(["pyftsubset", FONT, f"--unicodes={ranges}", "--no-hinting", f"--output-file={out}"],
                               check=True, capture_output=True)
                result = run("--check", out, ROOT, python=python)
                self.assertEqual(result.returncode, verdict, f"{name}: {result.stderr}")
                if verdict:
                    self.assertIn("U+00B7", result.stderr)


if __name__ == "__main__":
    unittest.main()
