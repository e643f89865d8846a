/*
 * Turns a scene's world items into quads in screen pixels. Build derives one view from the camera
 * and the list's target size, shifts it by the optional offset, and passes the collected items to
 * AddSprite or AddText in order, so that order becomes the draw order. Sprites are laid out in the
 * object's local units and mapped to the screen by an affine, so rotation and uneven scale carry
 * over; text takes only its object's position and vertical scale and stays upright.
 */
#include "platform/render/WorldPass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/OutlineCache.h"
#include "platform/render/RenderQueries.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/text/FontLibrary.h"

namespace {

// A tiled area needing more quads than this is drawn as one stretched tile:
// a sprite tiled a million times over is a mistake, not a floor.
constexpr int MaxTilesPerSprite = 4096;

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The object's local-to-screen map: screen = origin + x * axisX + y * axisY.
struct Affine {
    Vec2 origin;
    Vec2 axisX;
    Vec2 axisY;
    Vec2 Apply(float x, float y) const { return origin + axisX * x + axisY * y; }
};

// Maps the local origin and the two unit points to the screen; subtracting the origin leaves pure
// axes. An unrotated, unscaled object at 100 pixels per unit gets axisX {100, 0} and axisY {0,
// 100}.
Affine ScreenAffine(const SceneObject& object, const WorldPass::View& view) {
    Vec2 o = view.ToScreen(object.TransformPoint({0.0f, 0.0f, 0.0f}));
    Vec2 px = view.ToScreen(object.TransformPoint({1.0f, 0.0f, 0.0f}));
    Vec2 py = view.ToScreen(object.TransformPoint({0.0f, 1.0f, 0.0f}));
    return {o, px - o, py - o};
}

// Tests the bounding box of the corners, so a rotated quad near a corner of the view may be kept
// although none of it shows. A quad that just touches an edge is kept too.
bool OffScreen(const Vec2 (&c)[4], const WorldPass::View& view) {
    float minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    float maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    float maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return maxX < 0.0f || maxY < 0.0f || minX > view.halfWidthPx * 2.0f || minY > view.halfHeightPx * 2.0f;
}

// `mirror`: the rectangle and its picture are mirrored about the object's
// local x = 0, where the sprite's pivot sits (as a negative x scale would).
void AddLocalRect(const Affine& m, float x0, float y0, float x1, float y1, UvRect uv, bool mirror, Texture* tex,
                  Rgba color, const WorldPass::View& view, DrawList& list) {
    // Swapping before negating keeps x0 below x1: the range -1..3 becomes -3..1. The picture
    // itself is turned by the UV swap.
    if (mirror) {
        std::swap(x0, x1);
        x0 = -x0;
        x1 = -x1;
        std::swap(uv.u0, uv.u1);
    }
    const Vec2 corners[4] = {m.Apply(x0, y0), m.Apply(x1, y0), m.Apply(x1, y1), m.Apply(x0, y1)};
    if (OffScreen(corners, view)) return;
    list.AddQuad(tex, corners, uv, color);
}

}  // namespace

WorldPass::View WorldPass::ViewOf(const Camera& camera, int width, int height) {
    View v;
    float h = static_cast<float>(std::max(height, 1));
    // The floor keeps the division below finite for a zero or negative size.
    float size = camera.orthographicSize > 1e-6f ? camera.orthographicSize : 1e-6f;
    Vec3 c = camera.Object().Position();
    v.center = {c.x, c.y};
    // The orthographic size is half the view's height in world units: size 5 on a 1080-pixel
    // target gives 108 pixels per unit. Width plays no part, so a wider target shows more world.
    v.pixelsPerUnit = h / (2.0f * size);
    v.halfWidthPx = static_cast<float>(std::max(width, 1)) * 0.5f;
    v.halfHeightPx = h * 0.5f;
    return v;
}

void WorldPass::Build(const Scene& scene, const Camera& camera, DrawList& list, FontLibrary& fonts,
                      const Options* options) {
    View view = ViewOf(camera, list.TargetWidth(), list.TargetHeight());
    const Outline* outline = nullptr;
    if (options != nullptr) {
        // Moving the view's centre the other way moves everything drawn.
        view.center = view.center - options->offsetPx / view.pixelsPerUnit;
        if (options->outline.cache != nullptr && options->outline.ordersMask != 0) outline = &options->outline;
    }
    for (const WorldDrawItem& item : CollectWorldDrawItems(scene)) {
        if (item.sprite != nullptr)
            AddSprite(*item.sprite, view, list, outline);
        else if (item.text != nullptr)
            AddText(*item.text, view, list, fonts);
    }
}

void WorldPass::AddSprite(const SpriteRenderer& renderer, const View& view, DrawList& list, const Outline* outline) {
    const Sprite* sprite = renderer.sprite.get();
    if (sprite == nullptr || sprite->IsDestroyed() || sprite->TexturePtr() == nullptr) return;
    Texture* tex = sprite->TexturePtr();
    PixelRect rect = sprite->Rect();
    if (rect.width <= 0.0f || rect.height <= 0.0f || sprite->PixelsPerUnit() <= 0.0f) return;

    float texW = static_cast<float>(tex->Width());
    float texH = static_cast<float>(tex->Height());
    UvRect uv{rect.x / texW, rect.y / texH, (rect.x + rect.width) / texW, (rect.y + rect.height) / texH};
    const bool mirror = renderer.flipX;

    Affine m = ScreenAffine(renderer.Object(), view);
    Vec2 tile = sprite->WorldSize();
    Vec2 pivot = sprite->Pivot();

    if (renderer.drawMode != SpriteDrawMode::Tiled) {
        // The pivot is a fraction of the sprite's size: 0.5 on a sprite 2 units wide spans -1 to
        // 1.
        float x0 = -pivot.x * tile.x, y0 = -pivot.y * tile.y;
        // Only sprites outside Tiled mode reach this. When the cache has no silhouette to give,
        // the sprite is still drawn below without an outline.
        if (outline != nullptr && outline->Wants(renderer.sortingOrder) && renderer.color.a > 0.0f) {
            const OutlineCache::Silhouette s = outline->cache->For(renderer.sprite, outline->thickness);
            if (s.texture != nullptr) {
                // Behind the sprite, its own fade; the sprite's tint (a hit flash) stays its own.
                // Outline and sprite are one group: on one page they weigh as one box.
                const float g = s.margin;
                list.BeginGroup();
                // The silhouette is larger than the sprite by its margin on every side, in the
                // same local units. The alphas multiply: an outline at 0.8 behind a sprite at 0.5
                // is drawn at 0.4.
                AddLocalRect(m, x0 - g, y0 - g, x0 + tile.x + g, y0 + tile.y + g, {}, mirror, s.texture,
                             outline->color.WithAlpha(outline->color.a * renderer.color.a), view, list);
                AddLocalRect(m, x0, y0, x0 + tile.x, y0 + tile.y, uv, mirror, tex, renderer.color, view, list);
                list.EndGroup();
                return;
            }
        }
        AddLocalRect(m, x0, y0, x0 + tile.x, y0 + tile.y, uv, mirror, tex, renderer.color, view, list);
        return;
    }

    Vec2 area = renderer.size;
    // Written as a negated comparison so that NaN is turned away as well.
    if (!(area.x > 0.0f) || !(area.y > 0.0f)) return;
    float ax0 = -pivot.x * area.x, ay0 = -pivot.y * area.y;
    float ax1 = ax0 + area.x, ay1 = ay0 + area.y;

    // Texture repeat wraps at the edges of the whole texture, so a sprite cut from part of one
    // would pull in its neighbours. The power-of-two test is there because OpenGL ES 2 and WebGL 1
    // cannot repeat other sizes.
    bool wholeTexture = rect.x == 0.0f && rect.y == 0.0f && rect.width == texW && rect.height == texH;
    if (tex->wrapMode == WrapMode::Repeat && wholeTexture && IsPowerOfTwo(tex->Width()) &&
        IsPowerOfTwo(tex->Height())) {
        // UVs count tiles from the object's origin: an area 4 units wide with a centred pivot and
        // 1-unit tiles runs from u = -2 to 2.
        UvRect rep{ax0 / tile.x, ay0 / tile.y, ax1 / tile.x, ay1 / tile.y};
        AddLocalRect(m, ax0, ay0, ax1, ay1, rep, mirror, tex, renderer.color, view, list);
        return;
    }

    // One quad per tile, the ones at the edges cut to the area with their UVs.
    int kx0 = static_cast<int>(std::floor(ax0 / tile.x)), kx1 = static_cast<int>(std::ceil(ax1 / tile.x));
    int ky0 = static_cast<int>(std::floor(ay0 / tile.y)), ky1 = static_cast<int>(std::ceil(ay1 / tile.y));
    // The product is taken in 64 bits, since two large counts could overflow an int before the
    // limit is compared.
    if (static_cast<long long>(kx1 - kx0) * (ky1 - ky0) > MaxTilesPerSprite) {
        AddLocalRect(m, ax0, ay0, ax1, ay1, uv, mirror, tex, renderer.color, view, list);
        return;
    }
    float du = uv.u1 - uv.u0, dv = uv.v1 - uv.v0;
    for (int ky = ky0; ky < ky1; ++ky) {
        float ty0 = std::max(ay0, ky * tile.y), ty1 = std::min(ay1, (ky + 1) * tile.y);
        // Rounding in the floor and ceil can leave a row with no height; it is skipped.
        if (ty1 <= ty0) continue;
        float fv0 = ty0 / tile.y - ky, fv1 = ty1 / tile.y - ky;
        for (int kx = kx0; kx < kx1; ++kx) {
            float tx0 = std::max(ax0, kx * tile.x), tx1 = std::min(ax1, (kx + 1) * tile.x);
            if (tx1 <= tx0) continue;
            // The share of the tile that survives the cut: in the example above, column -2 keeps
            // -1.5 to -1, which is 0.5 to 1 of its picture.
            float fu0 = tx0 / tile.x - kx, fu1 = tx1 / tile.x - kx;
            UvRect part{uv.u0 + du * fu0, uv.v0 + dv * fv0, uv.u0 + du * fu1, uv.v0 + dv * fv1};
            AddLocalRect(m, tx0, ty0, tx1, ty1, part, mirror, tex, renderer.color, view, list);
        }
    }
}

void WorldPass::AddText(const WorldText& text, const View& view, DrawList& list, FontLibrary& fonts) {
    if (text.text.empty() || text.color.a <= 0.0f) return;
    const SceneObject& object = text.Object();
    // The absolute value keeps the size positive under a mirrored parent; horizontal scale is not
    // applied to text.
    float scale = std::fabs(object.LossyScale().y);
    float emWorld = text.EmWorldSize() * scale;
    float emPx = emWorld * view.pixelsPerUnit;
    if (!(emPx >= 0.5f)) return;  // smaller than half a pixel: nothing to see
    // Glyphs are laid out at a whole pixel size and factor makes up the difference. An em of 0.528
    // units at 100 pixels per unit is 52.8 pixels, laid out at 53 and scaled by about 0.996.
    int pixelSize = ClampPixelSize(static_cast<int>(std::lround(emPx)));
    float factor = emPx / static_cast<float>(pixelSize);

    TextSettings settings;
    settings.pixelSize = pixelSize;
    settings.style = text.bold ? FontStyle::Bold : FontStyle::Normal;
    settings.horizontalOverflow = HorizontalOverflow::Overflow;
    settings.verticalOverflow = VerticalOverflow::Overflow;
    // Lines are aligned inside the block by `alignment`; the block is placed
    // on the object's position by `anchor`.
    static constexpr TextAnchor lineAlign[3] = {TextAnchor::MiddleLeft, TextAnchor::MiddleCenter,
                                                TextAnchor::MiddleRight};
    // Indexed by the enum's value, so the table must keep the order of TextAlignment.
    settings.alignment = lineAlign[static_cast<int>(text.alignment)];
    // The block is measured first and then laid out in a box of exactly that size, so alignment
    // only shifts shorter lines against the widest one.
    settings.boxSize = fonts.Measure(text.text, settings).size;
    TextLayout layout = fonts.Layout(text.text, settings);

    static constexpr float anchorX[3] = {0.0f, 0.5f, 1.0f};  // left, centre, right
    static constexpr float anchorY[3] = {1.0f, 0.5f, 0.0f};  // upper, middle, lower
    // Offset from the object's position to the block's lower-left corner, in layout pixels before
    // factor. A 40 by 10 block anchored at its middle gets -20 and -5; an upper anchor hangs the
    // block below the position.
    float bx = -settings.boxSize.x * anchorX[static_cast<int>(HorizontalOf(text.anchor))];
    float by = -settings.boxSize.y * anchorY[static_cast<int>(VerticalOf(text.anchor))];
    Vec2 at = view.ToScreen(object.Position());
    // Whole pixels, so glyphs land texel-for-pixel when factor is 1.
    at = {std::round(at.x + bx * factor), std::round(at.y + by * factor)};

    const auto& pages = fonts.Atlas().Pages();
    list.BeginGroup();
    for (const GlyphQuad& q : layout.glyphs) {
        if (q.page < 0 || q.page >= static_cast<int>(pages.size())) continue;
        list.AddRect(pages[static_cast<std::size_t>(q.page)].get(), at.x + q.x0 * factor, at.y + q.y0 * factor,
                     at.x + q.x1 * factor, at.y + q.y1 * factor, {q.u0, q.v0, q.u1, q.v1}, text.color);
    }
    list.EndGroup();
}
