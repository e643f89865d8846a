// The renderer's CPU side: batching, the overlap-safe regrouping, texture
// packing and the world pass's geometry. No GPU is involved: what GlRenderer
// submits is exactly DrawList's batches and vertices.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/gl/GlRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/RepaintCheck.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TexturePacker.h"
#include "platform/render/UiPass.h"
#include "platform/render/WorldPass.h"
#include "platform/render/WorldText.h"
#include "platform/text/FontLibrary.h"

namespace {

std::shared_ptr<Texture> Solid(int w, int h, Rgba c, WrapMode wrap = WrapMode::Clamp) {
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
    t->wrapMode = wrap;
    t->Commit();
    return t;
}

// Which texture each quad of the finished list samples, in drawing order.
std::vector<Texture*> QuadTextures(const DrawList& list) {
    std::vector<Texture*> out;
    for (const DrawBatch& b : list.Batches())
        for (std::uint32_t q = 0; q < b.quadCount; ++q) out.push_back(b.texture);
    return out;
}

// The drawing position of the quad whose bottom-left corner is at (x, y).
int DrawIndexOf(const DrawList& list, float x, float y) {
    const auto& v = list.Vertices();
    for (std::size_t q = 0; q * 4 < v.size(); ++q)
        if (v[q * 4].x == x && v[q * 4].y == y) return static_cast<int>(q);
    return -1;
}

}  // namespace

// --- DrawList -------------------------------------------------------------------

TEST(DrawList, BatchesBreakOnlyWhereTheTextureChanges) {
    auto a = Solid(4, 4, Rgba::White());
    auto b = Solid(4, 4, Rgba::White());
    DrawList list;
    list.Reset(100, 100, {});
    // Stacked at one spot, so no regrouping is allowed: a a b a.
    for (Texture* t : {a.get(), a.get(), b.get(), a.get()}) list.AddRect(t, 0, 0, 10, 10, {}, Rgba::White());
    list.AddRect(nullptr, 0, 0, 10, 10, {}, Rgba::White());  // nothing to sample: dropped
    list.Finish();
    ASSERT_EQ(list.Batches().size(), 3u);
    EXPECT_EQ(list.Batches()[0].texture, a.get());
    EXPECT_EQ(list.Batches()[0].quadCount, 2u);
    EXPECT_EQ(list.Batches()[1].texture, b.get());
    EXPECT_EQ(list.Batches()[2].firstQuad, 3u);
    EXPECT_EQ(list.Vertices().size(), 16u);
}

TEST(DrawList, ColoursArePremultipliedAndCornersCarryTheirUvs) {
    auto t = Solid(2, 2, Rgba::White());
    DrawList list;
    list.Reset(10, 10, {});
    list.AddRect(t.get(), 1, 2, 3, 4, {0.25f, 0.5f, 0.75f, 1.0f}, {1.0f, 0.5f, 0.0f, 0.5f});
    list.Finish();
    const auto& v = list.Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].r, 128);  // 1 * 0.5
    EXPECT_EQ(v[0].g, 64);   // 0.5 * 0.5
    EXPECT_EQ(v[0].b, 0);
    EXPECT_EQ(v[0].a, 128);
    // bottom-left, bottom-right, top-right, top-left
    EXPECT_EQ(v[0].x, 1);
    EXPECT_EQ(v[0].u, 0.25f);
    EXPECT_EQ(v[0].v, 0.5f);
    EXPECT_EQ(v[2].x, 3);
    EXPECT_EQ(v[2].y, 4);
    EXPECT_EQ(v[2].u, 0.75f);
    EXPECT_EQ(v[2].v, 1.0f);
}

// What the renderer uploads: every colour channel c of alpha a becomes
// round(c * a / 255), clear texels lose their colour (no dark or bright fringe
// under bilinear filtering), opaque ones are untouched. Every pair (c, a).
// Alpha-only textures hold one byte a texel and read back as white with that
// alpha: what the renderer's GL_ALPHA upload and its shader make of them.
TEST(Texture, AlphaOnlyTexelsKeepTheAlphaAndReadAsWhite) {
    Texture mask(5, 3, PixelFormat::Alpha8);
    Texture picture(5, 3);
    EXPECT_EQ(mask.ByteSize(), 15u);
    EXPECT_EQ(picture.ByteSize(), 60u);
    EXPECT_EQ(mask.BytesPerPixel(), 1);
    EXPECT_EQ(mask.GetPixel(2, 1), Rgba(1, 1, 1, 0)) << "a new mask is clear";
    mask.SetPixel(2, 1, {0.2f, 0.4f, 0.6f, 0.5f});
    EXPECT_EQ(mask.Data()[1 * 5 + 2], 128u);
    EXPECT_EQ(mask.GetPixel(2, 1), Rgba(1, 1, 1, 128 / 255.0f)) << "the colour is dropped";
    mask.SetPixel(5, 0, Rgba::White());
    mask.SetPixel(-1, 0, Rgba::White());
    EXPECT_EQ(mask.GetPixel(5, 0), Rgba::Clear());
    for (std::size_t i = 0; i < mask.ByteSize(); ++i)
        if (i != 7u) EXPECT_EQ(mask.Data()[i], 0u) << "outside writes touch nothing, texel " << i;
}

TEST(GlRendererUpload, TexelsArePremultipliedWithRounding) {
    std::vector<std::uint8_t> src, dst(256u * 256u * 4u, 0xAB);
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned c = 0; c < 256; ++c) {
            auto other = static_cast<std::uint8_t>(255u - c);
            src.insert(src.end(), {static_cast<std::uint8_t>(c), other, static_cast<std::uint8_t>(c / 2u),
                                   static_cast<std::uint8_t>(a)});
        }
    GlRenderer::Premultiply(src.data(), dst.data(), 256u * 256u);
    int wrong = 0;
    for (std::size_t i = 0; i < dst.size(); i += 4) {
        double a = src[i + 3];
        for (std::size_t k = 0; k < 3; ++k) {
            auto want = static_cast<std::uint8_t>(std::lround(src[i + k] * a / 255.0));
            if (dst[i + k] != want && wrong++ < 5)
                ADD_FAILURE() << "c " << int(src[i + k]) << " a " << a << ": " << int(dst[i + k]) << ", want " << int(want);
        }
        if (dst[i + 3] != src[i + 3] && wrong++ < 5) ADD_FAILURE() << "alpha changed at texel " << i / 4;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(DrawList, BatchesNeverOutgrowSixteenBitIndices) {
    auto t = Solid(1, 1, Rgba::White());
    DrawList list;
    list.Reset(100, 100, {});
    const std::uint32_t quads = DrawList::MaxQuadsPerBatch + 10;
    for (std::uint32_t i = 0; i < quads; ++i) list.AddRect(t.get(), 0, 0, 1, 1, {}, Rgba::White());
    list.Finish();
    ASSERT_EQ(list.Batches().size(), 2u);
    EXPECT_EQ(list.Batches()[0].quadCount, DrawList::MaxQuadsPerBatch);
    EXPECT_EQ(list.Batches()[1].quadCount, 10u);
    EXPECT_EQ(list.Batches()[1].firstQuad, DrawList::MaxQuadsPerBatch);
}

TEST(DrawList, RegroupingMergesOnlyWhatDoesNotOverlap) {
    auto a = Solid(4, 4, Rgba::White());
    auto b = Solid(4, 4, Rgba::White());
    {
        // b sits apart from both a's: the second a may join the first.
        DrawList list;
        list.Reset(100, 100, {});
        list.AddRect(a.get(), 0, 0, 10, 10, {}, Rgba::White());
        list.AddRect(b.get(), 50, 50, 60, 60, {}, Rgba::White());
        list.AddRect(a.get(), 5, 5, 15, 15, {}, Rgba::White());
        list.Finish();
        EXPECT_EQ(list.Batches().size(), 2u);
        EXPECT_LT(DrawIndexOf(list, 0, 0), DrawIndexOf(list, 5, 5));
    }
    {
        // b covers the first a and the second a covers b: a, b, a it stays.
        DrawList list;
        list.Reset(100, 100, {});
        list.AddRect(a.get(), 0, 0, 10, 10, {}, Rgba::White());
        list.AddRect(b.get(), 5, 5, 20, 20, {}, Rgba::White());
        list.AddRect(a.get(), 15, 15, 30, 30, {}, Rgba::White());
        list.Finish();
        EXPECT_EQ(QuadTextures(list), (std::vector<Texture*>{a.get(), b.get(), a.get()}));
    }
    {
        // Boxes that only touch along an edge do not overlap.
        DrawList list;
        list.Reset(100, 100, {});
        list.AddRect(a.get(), 0, 0, 10, 10, {}, Rgba::White());
        list.AddRect(b.get(), 10, 0, 20, 10, {}, Rgba::White());
        list.AddRect(a.get(), 20, 0, 30, 10, {}, Rgba::White());
        list.Finish();
        EXPECT_EQ(list.Batches().size(), 2u);
    }
}

TEST(DrawList, RegroupingKeepsTheOrderOfEveryOverlappingPair) {
    // Many random quads over four textures: after Finish every pair whose boxes
    // overlap must still be drawn in the order it was added, whatever merged.
    std::vector<std::shared_ptr<Texture>> textures;
    for (int i = 0; i < 4; ++i) textures.push_back(Solid(2, 2, Rgba::White()));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0.0f, 200.0f), size(2.0f, 40.0f);
    struct Added {
        float x0, y0, x1, y1;
    };
    for (int round = 0; round < 20; ++round) {
        DrawList list;
        list.Reset(240, 240, {});
        std::vector<Added> quads;
        for (int i = 0; i < 150; ++i) {
            // Distinct bottom-left corners, so each quad can be found again.
            float x = std::floor(pos(rng)) + static_cast<float>(i) / 256.0f, y = std::floor(pos(rng));
            Added q{x, y, x + size(rng), y + size(rng)};
            quads.push_back(q);
            list.AddRect(textures[rng() % 4].get(), q.x0, q.y0, q.x1, q.y1, {}, Rgba::White());
        }
        list.Finish();
        ASSERT_EQ(list.QuadCount(), quads.size());
        std::vector<int> drawn(quads.size());
        for (std::size_t i = 0; i < quads.size(); ++i) drawn[i] = DrawIndexOf(list, quads[i].x0, quads[i].y0);
        // The quads are opaque: one left out must lie under a later one.
        auto hiddenUnderALaterOne = [&](std::size_t i) {
            for (std::size_t j = i + 1; j < quads.size(); ++j)
                if (quads[i].x0 >= quads[j].x0 + 1 && quads[i].y0 >= quads[j].y0 + 1 &&
                    quads[i].x1 <= quads[j].x1 - 1 && quads[i].y1 <= quads[j].y1 - 1)
                    return true;
            return false;
        };
        for (std::size_t i = 0; i < quads.size(); ++i)
            if (drawn[i] < 0) ASSERT_TRUE(hiddenUnderALaterOne(i)) << "round " << round << ": quad " << i << " lost";
        for (std::size_t i = 0; i < quads.size(); ++i)
            for (std::size_t j = i + 1; j < quads.size(); ++j) {
                if (drawn[i] < 0 || drawn[j] < 0) continue;
                const Added &p = quads[i], &q = quads[j];
                bool overlap = p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1;
                if (overlap) {
                    ASSERT_LT(drawn[i], drawn[j]) << "round " << round << ": quads " << i << " and " << j;
                }
            }
        EXPECT_LT(list.Batches().size(), quads.size() / 2) << "regrouping merged almost nothing";
    }
}

// What an opaque panel hides is not drawn, so a change under it changes nothing
// on the screen; anything not wholly under it, or under something see-through,
// is drawn as before.
TEST(DrawList, QuadsWhollyUnderALaterOpaqueQuadAreLeftOut) {
    auto sprite = Solid(4, 4, Rgba::White());
    auto panel = Solid(8, 8, {1.0f, 0.9f, 0.8f, 1.0f});
    auto glass = Solid(8, 8, {1.0f, 1.0f, 1.0f, 0.5f});
    // A rounded panel: its corners see-through, the middle opaque.
    auto rounded = Solid(8, 8, {1.0f, 1.0f, 1.0f, 1.0f});
    rounded->SetPixel(0, 0, {});
    rounded->SetPixel(7, 7, {});
    rounded->Commit();
    struct Case {
        const char* what;
        Texture* over;
        UvRect uv;
        float alpha;
        float x0, y0, x1, y1;  // the sprite beneath, the panel is 100..300 both ways
        bool hidden;
    };
    const Case cases[] = {
        {"wholly under an opaque panel", panel.get(), {}, 1.0f, 150, 150, 170, 170, true},
        {"reaching past its edge", panel.get(), {}, 1.0f, 290, 150, 310, 170, false},
        {"on its rim pixel", panel.get(), {}, 1.0f, 100, 150, 120, 170, false},
        {"under a faded panel", panel.get(), {}, 0.99f, 150, 150, 170, 170, false},
        {"under see-through texels", glass.get(), {}, 1.0f, 150, 150, 170, 170, false},
        {"near a rounded panel's see-through corner", rounded.get(), {}, 1.0f, 102, 102, 122, 122, false},
        {"under a rounded panel's opaque middle", rounded.get(), {}, 1.0f, 160, 160, 180, 180, true},
        {"under the opaque middle of that panel", rounded.get(), {0.3f, 0.3f, 0.7f, 0.7f}, 1.0f, 150, 150, 170,
         170, true},
    };
    for (const Case& c : cases) {
        DrawList list;
        list.Reset(400, 400, {});
        list.AddRect(sprite.get(), c.x0, c.y0, c.x1, c.y1, {}, Rgba::White());
        list.AddRect(c.over, 100, 100, 300, 300, c.uv, {1, 1, 1, c.alpha});
        list.Finish();
        EXPECT_EQ(DrawIndexOf(list, c.x0, c.y0) < 0, c.hidden) << c.what;
        EXPECT_EQ(list.HiddenCount(), c.hidden ? 1u : 0u) << c.what;
        EXPECT_GE(DrawIndexOf(list, 100, 100), 0) << c.what << ": the panel itself is drawn";
    }
}

TEST(DrawList, OnlyWhatCameBeforeAPanelIsHiddenAndSmallQuadsHideNothing) {
    auto sprite = Solid(4, 4, Rgba::White());
    auto panel = Solid(8, 8, Rgba::White());
    DrawList list;
    list.Reset(1000, 1000, {});
    list.AddRect(sprite.get(), 10, 10, 12, 12, {}, Rgba::White());   // under the small square
    list.AddRect(panel.get(), 5, 5, 50, 50, {}, Rgba::White());      // 0.2 % of the target
    list.AddRect(sprite.get(), 150, 150, 160, 160, {}, Rgba::White());
    list.AddRect(panel.get(), 100, 100, 400, 400, {}, Rgba::White());
    list.AddRect(sprite.get(), 200, 200, 210, 210, {}, Rgba::White());  // drawn over the panel
    list.Finish();
    EXPECT_GE(DrawIndexOf(list, 10, 10), 0) << "a small opaque quad hides nothing";
    EXPECT_LT(DrawIndexOf(list, 150, 150), 0) << "under the panel";
    EXPECT_GE(DrawIndexOf(list, 200, 200), 0) << "over the panel";
    EXPECT_EQ(list.HiddenCount(), 1u);

    // A repainted panel that is no longer opaque hides nothing the next frame.
    panel->SetPixel(3, 3, {1, 1, 1, 0.5f});
    panel->Commit();
    list.Reset(1000, 1000, {});
    list.AddRect(sprite.get(), 150, 150, 160, 160, {}, Rgba::White());
    list.AddRect(panel.get(), 100, 100, 400, 400, {}, Rgba::White());
    list.Finish();
    EXPECT_GE(DrawIndexOf(list, 150, 150), 0);
}

// --- TexturePacker --------------------------------------------------------------

TEST(TexturePacker, SmallPicturesShareAPageWithTheirPixelsAndAnEdgeBorder) {
    auto red = Solid(8, 4, {1, 0, 0, 1});
    auto blue = Solid(16, 16, {0, 0, 1, 0.5f});
    red->SetPixel(7, 3, {0, 1, 0, 1});  // top-right corner green
    red->Commit();
    TexturePacker packer;
    auto pr = packer.Resolve(*red);
    auto pb = packer.Resolve(*blue);
    ASSERT_NE(pr.texture, red.get());
    EXPECT_EQ(pr.texture, pb.texture);
    EXPECT_EQ(packer.PageCount(), 1u);

    const Texture& page = *pr.texture;
    auto texel = [&](const TexturePacker::Placement& p, float u, float v) {
        UvRect m = p.Map({u, v, u, v});
        return page.GetPixel(static_cast<int>(std::floor(m.u0 * page.Width())),
                             static_cast<int>(std::floor(m.v0 * page.Height())));
    };
    // Texel centres of the source land on the same colours in the page.
    EXPECT_EQ(texel(pr, 0.5f / 8, 0.5f / 4), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(texel(pr, 7.5f / 8, 3.5f / 4), (Rgba{0, 1, 0, 1}));
    EXPECT_EQ(texel(pb, 0.5f, 0.5f).b, 1.0f);
    // Just outside the picture the border repeats its edge, as clamping would.
    float texelU = 1.0f / 8, texelV = 1.0f / 4;
    EXPECT_EQ(texel(pr, 1.0f + texelU * 0.5f, 1.0f + texelV * 0.5f), (Rgba{0, 1, 0, 1}));
    EXPECT_EQ(texel(pr, -texelU * 0.5f, 0.5f / 4), (Rgba{1, 0, 0, 1}));
    // The two pictures do not overlap in the page.
    UvRect r = pr.Map({}), b = pb.Map({});
    bool overlap = r.u0 < b.u1 && b.u0 < r.u1 && r.v0 < b.v1 && b.v0 < r.v1;
    EXPECT_FALSE(overlap);
}

TEST(TexturePacker, APageSaysHowFarItIsFilledAndNothingLiesAboveThat) {
    TexturePacker packer;
    std::vector<std::shared_ptr<Texture>> pictures;
    const Texture* page = nullptr;
    int rowsAfterFirst = -1;
    for (int i = 0; i < 40; ++i) {
        // A few sizes, so the pictures take several shelves.
        pictures.push_back(Solid(24 + (i % 3) * 40, 16 + (i % 4) * 30, {0.2f, 0.6f, 1.0f, 1.0f}));
        const TexturePacker::Placement p = packer.Resolve(*pictures.back());
        ASSERT_NE(p.texture, pictures.back().get());
        page = p.texture;
        if (rowsAfterFirst < 0) rowsAfterFirst = page->RowsInUse();
        // The picture and its border lie below the rows in use.
        const UvRect top = p.Map({0, 1, 1, 1});
        EXPECT_LE(static_cast<int>(std::lround(top.v1 * page->Height())) + TexturePacker::Padding, page->RowsInUse());
        // Above them the page is clear: leaving those rows out of an upload loses nothing.
        for (std::size_t b = static_cast<std::size_t>(page->RowsInUse()) * page->Width() * 4u; b < page->ByteSize(); ++b)
            ASSERT_EQ(page->Data()[b], 0) << "ink above the rows in use after picture " << i;
    }
    EXPECT_EQ(packer.PageCount(), 1u);
    EXPECT_GT(rowsAfterFirst, 0);
    EXPECT_GT(page->RowsInUse(), rowsAfterFirst);
    EXPECT_LT(page->RowsInUse(), page->Height());
    // A texture that is not a page is in use to its top.
    EXPECT_EQ(pictures[0]->RowsInUse(), pictures[0]->Height());
}

TEST(TexturePacker, RepaintedPicturesAreCopiedAgainAndTheRestDrawOnTheirOwn) {
    TexturePacker packer;
    auto t = Solid(4, 4, {1, 0, 0, 1});
    auto first = packer.Resolve(*t);
    std::uint32_t pageVersion = first.texture->Version();
    EXPECT_EQ(packer.Resolve(*t).texture->Version(), pageVersion) << "an unchanged picture is not copied again";
    t->SetPixel(0, 0, {0, 0, 1, 1});
    t->Commit();
    auto again = packer.Resolve(*t);
    EXPECT_GT(again.texture->Version(), pageVersion);
    UvRect m = again.Map({0, 0, 0, 0});
    EXPECT_EQ(again.texture->GetPixel(static_cast<int>(m.u0 * again.texture->Width() + 0.5f),
                                      static_cast<int>(m.v0 * again.texture->Height() + 0.5f)),
              (Rgba{0, 0, 1, 1}));

    auto floor = Solid(256, 256, Rgba::White(), WrapMode::Repeat);
    auto big = Solid(TexturePacker::MaxSourceSide + 1, 8, Rgba::White());
    // A small glyph page (one oversized glyph): one byte a texel, never copied
    // into an RGBA page.
    auto mask = std::make_shared<Texture>(8, 8, PixelFormat::Alpha8);
    mask->Commit();
    for (Texture* own : {floor.get(), big.get(), mask.get()}) {
        auto p = packer.Resolve(*own);
        EXPECT_EQ(p.texture, own);
        EXPECT_EQ(p.Map({0.1f, 0.2f, 3.0f, 4.0f}).u1, 3.0f);
    }

    auto nearest = Solid(4, 4, Rgba::White());
    auto smooth = Solid(4, 4, Rgba::White());
    smooth->filterMode = FilterMode::Bilinear;
    EXPECT_NE(packer.Resolve(*nearest).texture, packer.Resolve(*smooth).texture)
        << "a nearest-filtered picture must not share a page with smoothed ones";
}

// The pause dimmer and images without a sprite draw with DrawList::White():
// it must land on the page of the game's (bilinear) pictures, or a paused or
// plain-rectangle frame costs a page of its own and an extra draw call.
TEST(TexturePacker, PlainRectanglesShareThePageOfTheGamesPictures) {
    TexturePacker packer;
    auto picture = Solid(16, 16, Rgba::White());
    picture->filterMode = FilterMode::Bilinear;  // as every sprite of the game
    Texture* page = packer.Resolve(*picture).texture;
    EXPECT_EQ(packer.Resolve(*DrawList::White()).texture, page);
    EXPECT_EQ(packer.PageCount(), 1u);
}

TEST(TexturePacker, AFullPageOpensAnother) {
    TexturePacker packer;
    std::vector<std::shared_ptr<Texture>> keep;
    const int side = TexturePacker::MaxSourceSide;
    const int perRow = TexturePacker::PageWidth / (side + 2 * TexturePacker::Padding);
    const int rows = TexturePacker::PageHeight / (side + 2 * TexturePacker::Padding);
    for (int i = 0; i < perRow * rows + 1; ++i) {
        keep.push_back(Solid(side, side, Rgba::White()));
        packer.Resolve(*keep.back());
    }
    EXPECT_EQ(packer.PageCount(), 2u);
}

// --- WorldPass ------------------------------------------------------------------

class WorldPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* camObj = scene.CreateObject("Camera");
        camera = camObj->AddBehaviour<Camera>();
        camera->orthographicSize = 5.0f;  // 10 units tall: 100 px per unit at 1000 px
        camObj->SetPosition({0, 0, -10});
        fonts = FontLibrary::BuiltIn();
        list.Reset(2000, 1000, {});
    }
    SpriteRenderer* AddSprite(std::shared_ptr<Texture> tex, Vec3 at, int order, float ppu = 10.0f) {
        auto* o = scene.CreateObject("Sprite");
        o->SetPosition(at);
        auto* r = o->AddBehaviour<SpriteRenderer>();
        r->sprite = std::make_shared<Sprite>(std::move(tex), PixelRect{0, 0, 10, 10}, Vec2{0.5f, 0.5f}, ppu);
        r->sortingOrder = order;
        return r;
    }
    void Build() {
        WorldPass::Build(scene, *camera, list, *fonts);
        list.Finish();
    }
    Scene scene;
    Camera* camera = nullptr;
    std::shared_ptr<FontLibrary> fonts;
    DrawList list;
};

TEST_F(WorldPassTest, SpritesArePlacedScaledTurnedAndMirroredThroughTheCamera) {
    auto tex = Solid(10, 10, Rgba::White());
    auto* plain = AddSprite(tex, {1.0f, 0.0f}, 0);  // one unit across, centred at (1, 0)
    plain->Object().localScale = {2.0f, 1.0f, 1.0f};
    Build();
    const auto& v = list.Vertices();
    ASSERT_EQ(v.size(), 4u);
    // Screen centre (1000, 500), 100 px per unit: x 1 ± 1 unit, y ± 0.5 unit.
    EXPECT_FLOAT_EQ(v[0].x, 1000.0f);
    EXPECT_FLOAT_EQ(v[0].y, 450.0f);
    EXPECT_FLOAT_EQ(v[2].x, 1200.0f);
    EXPECT_FLOAT_EQ(v[2].y, 550.0f);
    EXPECT_EQ(v[0].u, 0.0f);

    plain->flipX = true;
    plain->Object().localScale = {1, 1, 1};
    plain->Object().localRotation = 90.0f;  // counter-clockwise
    list.Reset(2000, 1000, {});
    Build();
    // The bottom-left corner of the picture turns to the bottom-right.
    EXPECT_NEAR(list.Vertices()[0].x, 1150.0f, 1e-3f);
    EXPECT_NEAR(list.Vertices()[0].y, 450.0f, 1e-3f);
    EXPECT_EQ(list.Vertices()[0].u, 1.0f) << "mirroring swaps the UVs";
    EXPECT_EQ(list.Vertices()[1].u, 0.0f);

    // A pivot off the centre: mirroring turns the picture about the pivot, so
    // a sprite hung from its left edge now hangs to the left of its object.
    auto* hung = scene.CreateObject("Hung");
    auto* hungSprite = hung->AddBehaviour<SpriteRenderer>();
    hungSprite->sprite = std::make_shared<Sprite>(tex, PixelRect{0, 0, 10, 10}, Vec2{0.0f, 0.5f}, 10.0f);
    hungSprite->sortingOrder = 1;
    plain->Object().SetActive(false);
    list.Reset(2000, 1000, {});
    Build();
    ASSERT_EQ(list.Vertices().size(), 4u);
    EXPECT_FLOAT_EQ(list.Vertices()[0].x, 1000.0f) << "unmirrored: from the pivot to the right";
    EXPECT_FLOAT_EQ(list.Vertices()[1].x, 1100.0f);
    hungSprite->flipX = true;
    list.Reset(2000, 1000, {});
    Build();
    float leftX = std::min(list.Vertices()[0].x, list.Vertices()[1].x);
    float rightX = std::max(list.Vertices()[0].x, list.Vertices()[1].x);
    EXPECT_FLOAT_EQ(leftX, 900.0f) << "mirrored: from the pivot to the left";
    EXPECT_FLOAT_EQ(rightX, 1000.0f);
    for (std::size_t i = 0; i < 2; ++i) {  // the picture's left column stays at the pivot
        const DrawVertex& corner = list.Vertices()[i];
        EXPECT_EQ(corner.u, corner.x == 1000.0f ? 0.0f : 1.0f) << "corner " << i;
    }
    hung->SetActive(false);
    plain->Object().SetActive(true);

    // Moving the camera moves the picture the other way.
    camera->Object().SetPosition({1.0f, 0.0f, -10.0f});
    plain->Object().localRotation = 0.0f;
    list.Reset(2000, 1000, {});
    Build();
    EXPECT_FLOAT_EQ(list.Vertices()[0].x, 950.0f);
}

TEST_F(WorldPassTest, DrawOrderWinsOverCreationOrderWhereSpritesOverlap) {
    auto a = Solid(10, 10, Rgba::White());
    auto b = Solid(10, 10, Rgba::White());
    auto c = Solid(10, 10, Rgba::White());
    AddSprite(a, {0.2f, 0.0f}, 5);
    AddSprite(b, {0.0f, 0.0f}, -10);
    AddSprite(c, {0.1f, 0.0f}, 5);
    auto* hidden = AddSprite(a, {0.0f, 0.0f}, 99);
    hidden->Object().SetActive(false);
    Build();
    EXPECT_EQ(QuadTextures(list), (std::vector<Texture*>{b.get(), a.get(), c.get()}));
}

TEST_F(WorldPassTest, TiledSpritesRepeatInOneQuadOrOneQuadPerTile) {
    // A 1-unit picture tiled over 4 × 2.5 units, a tile corner at the origin.
    auto repeat = Solid(16, 16, Rgba::White(), WrapMode::Repeat);
    auto* floor = AddSprite(repeat, {}, -10, 16.0f);
    floor->sprite = std::make_shared<Sprite>(repeat, PixelRect{0, 0, 16, 16}, Vec2{0.5f, 0.5f}, 16.0f);
    floor->drawMode = SpriteDrawMode::Tiled;
    floor->size = {4.0f, 2.5f};
    Build();
    ASSERT_EQ(list.QuadCount(), 1u);
    EXPECT_FLOAT_EQ(list.Vertices()[0].u, -2.0f);
    EXPECT_FLOAT_EQ(list.Vertices()[2].u, 2.0f);
    EXPECT_FLOAT_EQ(list.Vertices()[0].v, -1.25f);
    EXPECT_FLOAT_EQ(list.Vertices()[0].x, 800.0f);  // 2 units left of centre

    // The same picture without repeat (or not a power of two) is cut up:
    // 4 columns × (a quarter + 2 whole + a quarter) rows, edges cut with UVs.
    repeat->wrapMode = WrapMode::Clamp;
    list.Reset(2000, 1000, {});
    Build();
    ASSERT_EQ(list.QuadCount(), 16u);
    const DrawVertex* lowest = &list.Vertices()[0];
    for (const DrawVertex& v : list.Vertices()) {
        EXPECT_GE(v.u, 0.0f);
        EXPECT_LE(v.u, 1.0f);
        if (v.y < lowest->y) lowest = &v;
    }
    EXPECT_FLOAT_EQ(lowest->y, 375.0f);  // 1.25 units below the centre
    EXPECT_FLOAT_EQ(lowest->v, 0.75f) << "the bottom row shows the top quarter of the tile";
}

TEST_F(WorldPassTest, WorldTextIsRasterisedAtItsScreenSizeAndAnchored) {
    auto* o = scene.CreateObject("DamageNumber");
    o->SetPosition({-2.0f, 1.0f});
    auto* t = o->AddBehaviour<WorldText>();
    t->text = "12";
    t->fontSize = 48;
    t->characterSize = 0.22f;
    const float emPx = t->EmWorldSize() * 100.0f;  // 100 px per unit
    t->anchor = TextAnchor::MiddleCenter;
    Build();
    ASSERT_EQ(list.QuadCount(), 2u);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const DrawVertex& v : list.Vertices()) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    // Centred on (800, 600) on screen (within the face's side bearings and the
    // gap between descent and the digits); built-in digits are 0.7 em tall.
    EXPECT_NEAR((x0 + x1) * 0.5f, 800.0f, 0.15f * emPx);
    EXPECT_NEAR((y0 + y1) * 0.5f, 600.0f, 0.15f * emPx);
    EXPECT_NEAR(y1 - y0, 0.7f * emPx, 3.0f);
    // Glyphs come from an atlas page at the size they cover: one texel per pixel.
    const DrawVertex& a = list.Vertices()[0];
    const DrawVertex& c = list.Vertices()[2];
    float texels = (c.u - a.u) * static_cast<float>(list.Batches()[0].texture->Width());
    EXPECT_NEAR(texels, c.x - a.x, 1.0f);

    t->color = t->color.WithAlpha(0.0f);  // faded out: nothing drawn
    list.Reset(2000, 1000, {});
    Build();
    EXPECT_EQ(list.QuadCount(), 0u);
}

// --- UiPass ---------------------------------------------------------------------

TEST(UiPass, WidgetsKeepTheirColourAndPlainRectanglesUseWhite) {
    auto tex = Solid(4, 4, Rgba::White());
    Scene scene;
    SceneObject* owner = scene.CreateObject("Panel");
    UIDrawList ui;
    ui.Reset(100, 100, 1.0f);
    ui.BeginItem(UIDrawKind::Image, *owner, {0, 0, 50, 50}, {0, 0, 0, 0.5f});
    ui.AddQuad({nullptr, 0, 0, 50, 50});
    ui.BeginItem(UIDrawKind::Image, *owner, {10, 10, 20, 20}, {1, 1, 1, 1});
    ui.AddQuad({tex.get(), 10, 10, 20, 20, 0, 0, 1, 1});
    ui.BeginItem(UIDrawKind::Image, *owner, {0, 0, 1, 1}, {1, 1, 1, 0});  // invisible
    ui.AddQuad({tex.get(), 0, 0, 1, 1});
    DrawList list;
    list.Reset(100, 100, {});
    UiPass::Append(ui, list);
    list.Finish();
    EXPECT_EQ(QuadTextures(list), (std::vector<Texture*>{DrawList::White(), tex.get()}));
    EXPECT_EQ(list.Vertices()[0].a, 128);
    EXPECT_EQ(list.Vertices()[0].r, 0);
}

// --- RepaintCheck -------------------------------------------------------------

// Each change a frame can make to the picture is seen; a list built again
// with the same content is not a change.
TEST(RepaintCheck, SeesEveryChangeToThePictureAndNothingElse) {
    auto picture = Solid(4, 4, Rgba::White());
    auto other = Solid(4, 4, Rgba::White());
    struct Frame {
        float x = 10.0f;
        Rgba colour = Rgba::White();
        Texture* texture = nullptr;
        Rgba clear{0.2f, 0.4f, 0.6f, 1.0f};
        int width = 320;
        int height = 200;
        int quads = 2;
    };
    auto build = [](DrawList& list, const Frame& f) {
        list.Reset(f.width, f.height, f.clear);
        for (int q = 0; q < f.quads; ++q)
            list.AddRect(f.texture, f.x + 20.0f * q, 5.0f, f.x + 20.0f * q + 8.0f, 13.0f, {}, f.colour);
        list.Finish();
    };
    struct Case {
        const char* what;
        void (*change)(Frame&, Texture* other);
    };
    const Case cases[] = {
        {"a quad moved by a hair", [](Frame& f, Texture*) { f.x += 0.001f; }},
        {"a colour faded", [](Frame& f, Texture*) { f.colour.a = 0.99f; }},
        {"another texture", [](Frame& f, Texture* t) { f.texture = t; }},
        {"another sky", [](Frame& f, Texture*) { f.clear.b = 0.61f; }},
        {"another size", [](Frame& f, Texture*) { f.width = 321; }},
        {"one quad more", [](Frame& f, Texture*) { f.quads = 3; }},
    };
    for (const Case& c : cases) {
        RepaintCheck check;
        DrawList list;
        Frame f;
        f.texture = picture.get();
        build(list, f);
        EXPECT_TRUE(check.NeedsDrawing(list, f.width, f.height)) << "the first frame is drawn";
        build(list, f);
        EXPECT_FALSE(check.NeedsDrawing(list, f.width, f.height)) << "built again the same: " << c.what;
        c.change(f, other.get());
        build(list, f);
        EXPECT_TRUE(check.NeedsDrawing(list, f.width, f.height)) << c.what;
        EXPECT_FALSE(check.NeedsDrawing(list, f.width, f.height)) << "remembered: " << c.what;
    }

    RepaintCheck check;
    DrawList list;
    Frame f;
    f.texture = picture.get();
    build(list, f);
    ASSERT_TRUE(check.NeedsDrawing(list, 320, 200));
    picture->SetPixel(0, 0, Rgba::Clear());
    picture->Commit();
    EXPECT_TRUE(check.NeedsDrawing(list, 320, 200)) << "a repainted texture";
    EXPECT_TRUE(check.NeedsDrawing(list, 640, 400)) << "another viewport";
    check.Invalidate();
    EXPECT_TRUE(check.NeedsDrawing(list, 640, 400)) << "asked to draw again";
    EXPECT_FALSE(check.NeedsDrawing(list, 640, 400));
}
