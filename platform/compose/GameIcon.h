#pragma once
// The game's icon: the hero's own sprite standing on a patch of grass under
// the game's sky, as the web page's home-screen icons, the desktop menu's
// icons and the window's icon all show him.
//
// Two shapes:
// - Maskable: an opaque square; the hero stays inside the central circle a
//   phone may cut the icon to (80 % of the width), as web-app manifests want.
// - Tile: a square with rounded, transparent corners and the hero filling
//   most of it, the shape desktop menus and window title bars show.
//
// Large icons enlarge the sprite by a whole factor (nearest pixel, so the
// pixel art stays crisp); icons too small for the sprite at its own size get
// it shrunk by averaging the pixels each icon pixel covers.

#include <cstdint>
#include <vector>

enum class IconShape { Maskable, Tile };

struct GameIcon {
    int size = 0;
    // size x size RGBA8 pixels, rows bottom-up (as Texture and PngWriter
    // count them). Empty when the size is not between 1 and MaxSize or the
    // hero could not be painted.
    std::vector<std::uint8_t> rgba;

    static constexpr int MaxSize = 4096;
    static GameIcon Paint(int size, IconShape shape);

    // The same pixels with the top row first, as window systems (SDL
    // surfaces) store them.
    std::vector<std::uint8_t> TopDown() const;
};
