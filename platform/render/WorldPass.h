#pragma once
// The world pass: every active sprite renderer and world text of a scene, as
// the camera sees it, appended to a DrawList in draw order (CollectWorldDrawItems:
// higher sortingOrder on top, creation order among equals).
//
// Geometry, all on the CPU:
// - a sprite is its rectangle of texture at rect / pixelsPerUnit world units,
//   the pivot on the object's position, then the object's world scale,
//   rotation and position (the whole parent chain) and the camera;
// - flipX mirrors the picture about the pivot, as a negative x scale would
//   (the quad's x extent mirrors about the object's origin and its UVs swap;
//   with the game's centred pivots the quad stays where it was);
// - tiled mode covers `size` world units around the pivot with repeats of
//   the sprite, the grid anchored at the object's origin so a tile corner
//   sits there (the floor shows four whole tiles across the arena). A texture
//   that repeats and is a power of two in both sides (the floor) is one quad
//   with UVs beyond 1; any other is cut into one quad per tile;
// - world text is laid out by the font library at the pixel size it covers on
//   screen, so damage numbers are rasterised texel-for-pixel and stay crisp at
//   any window size. Its em is WorldText::EmWorldSize() world units
//   (font size 48 at character size 0.22 is about half a unit), times the scale.
//
// Items wholly outside the view are skipped.
//
// Options (the effects layer's, none by default): the whole picture moved by
// a whole number of pixels (a shake of what is drawn; the camera stays), and
// dark outlines behind the sprites of chosen sorting orders (OutlineCache).

#include "platform/core/Math.h"

class Camera;
class DrawList;
class OutlineCache;
class FontLibrary;
class Scene;
class SpriteRenderer;
class WorldText;

class WorldPass {
public:
    // The camera's view for a target of width × height pixels.
    struct View {
        Vec2 center{};
        float pixelsPerUnit = 1.0f;
        float halfWidthPx = 0.0f;
        float halfHeightPx = 0.0f;

        Vec2 ToScreen(Vec3 world) const {
            return {(world.x - center.x) * pixelsPerUnit + halfWidthPx, (world.y - center.y) * pixelsPerUnit + halfHeightPx};
        }
    };
    static View ViewOf(const Camera& camera, int width, int height);

    struct Outline {
        OutlineCache* cache = nullptr;
        Rgba color{};
        float thickness = 0.05f;       // world units
        unsigned ordersMask = 0;       // bit n: sprites of sortingOrder n (0..31)
        bool Wants(int order) const { return cache != nullptr && order >= 0 && order < 32 && ((ordersMask >> order) & 1u); }
    };
    struct Options {
        Vec2 offsetPx{};
        Outline outline{};
    };

    // Appends the scene's world items to `list` (sized by its target).
    static void Build(const Scene& scene, const Camera& camera, DrawList& list, FontLibrary& fonts,
                      const Options* options = nullptr);

    static void AddSprite(const SpriteRenderer& renderer, const View& view, DrawList& list,
                          const Outline* outline = nullptr);
    static void AddText(const WorldText& text, const View& view, DrawList& list, FontLibrary& fonts);
};
