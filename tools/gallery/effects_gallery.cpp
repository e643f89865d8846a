// Pictures of every effect, each beside the same frame without it, drawn by
// the game's own GL renderer in a window (run it under Xvfb), and the
// contrast of the hero, the enemies, seeds and spit against both grass tones
// with Outlines On, measured from those pictures.
//
//   effects_gallery OUTDIR [WxH ...]      (default 1280x720 2532x1170)
//
// Writes OUTDIR/<effect>-<W>x<H>-before.png and -after.png, and prints the
// contrast table and each picture's draw calls as Markdown.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameEffects.h"
#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/KingMushroom.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SpitterFlower.h"
#include "Scripts/ThornBeetle.h"
#include "Scripts/SpriteFactory.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlRenderer.h"
#include "platform/image/PngWriter.h"
#include "platform/render/Camera.h"
#include "platform/render/SceneFrame.h"
#include "platform/text/FontLibrary.h"

namespace {

// Each simulated frame lasts exactly this long, whatever the drawing costs, so a scene stepped by
// the same number of frames reaches the same moment on a slow software renderer as on a fast one.
constexpr float Dt = 1.0f / 60.0f;

// Plain handles with no destructor: main deletes the context and window itself once the last
// picture has been read.
struct Gl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GlApi api;
};

// The game's renderer, on the one context, shared by every session in turn.
class Borrowed final : public FrameRenderer {
public:
    explicit Borrowed(GlRenderer& r) : renderer(r) {}
    void Render(DrawList& list, int w, int h) override { renderer.Render(list, w, h); }
    int LastDrawCalls() const override { return renderer.LastDrawCalls(); }
    std::vector<std::uint8_t> ReadPixels(int w, int h) const override { return renderer.ReadPixels(w, h); }

private:
    // A session takes ownership of the renderer it is given, so it gets this thin wrapper to
    // destroy instead. The GlRenderer behind it must outlive each session; main declares it before
    // the first Stage.
    GlRenderer& renderer;
};

// Undoes the sRGB curve, turning a stored byte into linear light from 0 to 1. Bytes 0 to 10 fall
// on the straight part (10 / 255 is 0.039) and the rest on the power curve.
float Linear(std::uint8_t c) {
    const float s = static_cast<float>(c) / 255.0f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}
// Reads red, green and blue and ignores alpha. The weights add up to 1, so white gives 1 and black
// gives 0.
float Luminance(const std::uint8_t* p) { return 0.2126f * Linear(p[0]) + 0.7152f * Linear(p[1]) + 0.0722f * Linear(p[2]); }
// The WCAG contrast ratio. The arguments may come in either order; for luminances from 0 to 1 the
// result runs from 1 (equal) to 21 (black against white).
float Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

struct Shot {
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    int drawCalls = 0;
    // Four bytes a pixel, row after row: at width 1280, pixel (10, 2) starts at byte (2 * 1280 +
    // 10) * 4 = 10280. Coordinates past an edge read the nearest edge pixel, which needs a picture
    // of at least 1 x 1.
    const std::uint8_t* At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u];
    }
};

// One launched game at one screen size. Enemies and settings are reached through process-wide
// statics, so only one Stage may live at a time, and ResetGameStatics has to run before the next
// one is made.
struct Stage {
    GlRenderer& renderer;
    GameSession session;
    InputSnapshot input;
    int width, height;
    SceneFrame plainFrame;

    Stage(GlRenderer& r, int w, int h) : renderer(r), width(w), height(h) {
        session.SetRenderer(std::make_unique<Borrowed>(renderer));
        input.screenWidth = w;
        input.screenHeight = h;
        // A few frames pass before a scenario touches the game, so that it starts from a scene
        // that has already been stepped.
        Run(5);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) session.StepExactly(Dt, input);
    }
    // Rounds up to whole frames: 0.12 s is 7.2 frames and runs 8, and 0.07 s is 4.2 frames and
    // runs 5.
    void RunSeconds(float s) { Run(static_cast<int>(std::ceil(s / Dt))); }
    GameManager* Manager() { return session.Game().gameManager.Get(); }
    PlayerHealth* Health() { return session.Game().hero.Get()->Health(); }
    Vec2 Hero() { return session.Game().hero->Object().Position().XY(); }

    // Draws the present moment without stepping the game, so two calls in a row show the same
    // instant. With effects, the session draws its own frame; without, the scene, camera and UI
    // are built into a separate frame and handed straight to the GL renderer, bypassing the
    // session's render.
    Shot Take(bool withEffects) {
        Shot s;
        s.width = width;
        s.height = height;
        if (withEffects) {
            session.RequestRedraw();
            session.Render(width, height);
        } else {
            const ComposedGame& g = session.Game();
            // Built twice: the second time its texture pages hold everything, as the session's do.
            for (int i = 0; i < 2; ++i)
                plainFrame.Build(session.GetScene(), g.camera.Get(), g.uiRoot.Get(), width, height, session.Fonts());
            renderer.Render(plainFrame.List(), width, height);
        }
        // The renderer is shared, and its count and pixels belong to the last frame drawn, so both
        // are copied out before anything else renders.
        s.drawCalls = renderer.LastDrawCalls();
        s.pixels = renderer.ReadPixels(width, height);
        return s;
    }
};

// A failed write is only reported; the remaining pictures are still made and the exit status does
// not change.
void Save(const std::string& path, const Shot& s) {
    if (!PngWriter::Write(path, s.width, s.height, s.pixels.data())) std::cerr << "could not write " << path << "\n";
}

// Passes over references whose enemy is gone and enemies already dead. Returns null when none is
// left, as may happen between spawns, so callers check.
EnemyBase* FirstEnemy() {
    for (const Ref<EnemyBase>& e : EnemyBase::All)
        if (EnemyBase* enemy = e.Get(); enemy && enemy->IsAlive()) return enemy;
    return nullptr;
}

void StartRoom(Stage& st, int room, float seconds) {
    st.Manager()->StartRun();
    st.session.Game().roomManager->StartRoom(room);
    st.RunSeconds(seconds);
}


}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: effects_gallery OUTDIR [WxH ...]\n";
        return 2;
    }
    const std::string out = argv[1];
    std::vector<std::pair<int, int>> sizes;
    for (int i = 2; i < argc; ++i) {
        int w = 0, h = 0;
        // An argument that is not two positive numbers, such as "1280x" or "0x720", is dropped
        // silently. If none remains, the default sizes are used.
        if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) sizes.push_back({w, h});
    }
    if (sizes.empty()) sizes = {{1280, 720}, {2532, 1170}};
    int maxW = 0, maxH = 0;
    // Width and height are maximised separately, so one window covers every size: 800x1200 and
    // 1600x900 together need 1600x1200. Pixels outside the window could not be read back reliably.
    for (auto [w, h] : sizes) maxW = std::max(maxW, w), maxH = std::max(maxH, h);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "effects_gallery: no display: " << SDL_GetError() << "\n";
        return 1;
    }
    Gl gl;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both. ES 2.0 matches the dialect the GL functions are loaded for below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    gl.window = SDL_CreateWindow("effects", 0, 0, maxW, maxH, SDL_WINDOW_OPENGL);
    gl.context = gl.window ? SDL_GL_CreateContext(gl.window) : nullptr;
    std::string error;
    GlRenderer renderer;
    // The order matters: GL functions are looked up with the context current, and the renderer
    // needs them loaded. If an SDL step fails, error is still empty and SDL's own message is
    // printed instead.
    if (!gl.context || SDL_GL_MakeCurrent(gl.window, gl.context) != 0 ||
        !gl.api.Load(reinterpret_cast<GlApi::ProcLoader>(&SDL_GL_GetProcAddress), GlDialect::Es2, error) ||
        !renderer.Init(gl.api, error)) {
        std::cerr << "effects_gallery: no GL: " << (error.empty() ? SDL_GetError() : error) << "\n";
        return 1;
    }
    FontLibrary::SetDefault(FontLibrary::FromSystem(std::cerr));
    MemoryPreferences prefs;
    // The pointer is installed process-wide but refers to a local, so it is cleared again before
    // main returns.
    Preferences::SetCurrent(&prefs);

    // The name becomes part of the file names and the table row; setUp takes a fresh Stage to the
    // moment worth photographing.
    struct Scenario {
        const char* name;
        std::function<void(Stage&)> setUp;
    };
    const std::vector<Scenario> scenarios = {
        {"kill", [](Stage& st) {
             StartRoom(st, 3, 2.0f);
             if (EnemyBase* e = FirstEnemy()) e->TakeDamage(1e6f, false, false, {});
             st.RunSeconds(0.12f);
         }},
        {"hit", [](Stage& st) {
             StartRoom(st, 3, 2.0f);
             EnemyBase* e = FirstEnemy();
             if (!e) return;
             // Health is raised far above what one hit should take, so the picture shows a hit and
             // not a kill.
             e->currentHp = 1e6f;
             const Vec3 at = e->Object().Position();
             Projectile::Fire(st.session.GetScene(), at + Vec3{-0.9f, 0.0f, 0.0f}, {1.0f, 0.0f}, 20.0f, 1.0f, true, nullptr);
             st.Run(4);
         }},
        {"hurt", [](Stage& st) {
             StartRoom(st, 3, 1.0f);
             st.Health()->TakeDamage(10.0f);
             st.RunSeconds(0.07f);
         }},
        {"heartbeat", [](Stage& st) {
             StartRoom(st, 1, 0.2f);
             // Written straight to the field rather than through TakeDamage, so that the low
             // health is shown without a blow of its own.
             st.Health()->currentHp = 20.0f;
             st.RunSeconds(1.2f);
         }},
        {"boss-entry", [](Stage& st) {
             StartRoom(st, 5, 0.75f);
         }},
        {"boss-defeat", [](Stage& st) {
             StartRoom(st, 5, 2.0f);
             // Picks out the boss by type, since the first living enemy could be another one. The
             // cast gives null for an empty reference too.
             for (const Ref<EnemyBase>& e : EnemyBase::All)
                 if (auto* king = dynamic_cast<KingMushroom*>(e.Get())) king->TakeDamage(1e6f, false, false, {});
             st.RunSeconds(0.1f);
         }},
        {"cleared", [](Stage& st) {
             StartRoom(st, 1, 2.0f);
             // Fells one enemy a frame, catching those that appear later, until the room stops
             // being played. The guard ends the loop after 600 frames, ten game seconds, if that
             // never happens.
             for (int guard = 0; guard < 600 && st.Manager()->State() == GameState::Playing; ++guard) {
                 if (EnemyBase* e = FirstEnemy()) e->TakeDamage(1e6f, false, false, {});
                 st.Run(1);
             }
             st.RunSeconds(0.12f);
         }},
        {"death", [](Stage& st) {
             StartRoom(st, 2, 1.5f);
             st.Health()->TakeDamage(1e6f);
             st.RunSeconds(0.15f);
         }},
    };

    std::cout << "| effect | size | draw calls before | after |\n| --- | --- | --- | --- |\n";
    for (auto [w, h] : sizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        for (const Scenario& sc : scenarios) {
            ResetGameStatics();
            // Seeded afresh for each scene, so a picture does not depend on which scenarios or
            // sizes ran before it.
            Random::InitState(7);
            Stage st(renderer, w, h);
            sc.setUp(st);
            const Shot before = st.Take(false), after = st.Take(true);
            Save(out + "/" + sc.name + "-" + size + "-before.png", before);
            Save(out + "/" + sc.name + "-" + size + "-after.png", after);
            std::cout << "| " << sc.name << " | " << size << " | " << before.drawCalls << " | " << after.drawCalls << " |\n";
        }

        // Outlines: a room with every kind, seeds and spit in flight.
        ResetGameStatics();
        Random::InitState(7);
        Stage st(renderer, w, h);
        StartRoom(st, 9, 3.0f);
        GameSettings::SetOutlinesOn(false);
        const Shot off = st.Take(true);
        GameSettings::SetOutlinesOn(true);
        const Shot on = st.Take(true);
        // The setting is process-wide, so it is switched back before the next size's scenarios are
        // drawn.
        GameSettings::SetOutlinesOn(false);
        Save(out + "/outlines-" + size + "-before.png", off);
        Save(out + "/outlines-" + size + "-after.png", on);
        std::cout << "| outlines | " << size << " | " << off.drawCalls << " | " << on.drawCalls << " |\n";
    }

    // The contrast table is measured at the first size, from the pictures.
    auto [w, h] = sizes.front();
    ResetGameStatics();
    Random::InitState(7);
    Stage st(renderer, w, h);
    StartRoom(st, 10, 1.0f);
    // Beside the boss and its weeds: one of every kind and a seed and a spit in flight, apart.
    {
        Scene& scene = st.session.GetScene();
        RoomManager* rooms = st.session.Game().roomManager.Get();
        (void)rooms;
        scene.CreateObject("Beetle")->AddBehaviour<ThornBeetle>()->Object().SetPosition({-5.0f, -2.0f, 0.0f});
        scene.CreateObject("Spitter")->AddBehaviour<SpitterFlower>()->Object().SetPosition({5.0f, -2.0f, 0.0f});
        // The two added enemies get a couple of frames in the scene before the shots are placed
        // beside them.
        st.Run(2);
        Projectile::Fire(scene, {3.0f, -3.2f, 0.0f}, {1.0f, 0.0f}, 0.01f, 1.0f, true, nullptr);
        Projectile::Fire(scene, {-3.0f, -3.2f, 0.0f}, {1.0f, 0.0f}, 0.01f, 1.0f, false, nullptr);
        st.Run(1);
    }
    const Camera* camera = st.session.Game().camera.Get();
    // The two grass tones as drawn: the floor's lightest and darkest common colours.
    GameSettings::SetOutlinesOn(false);
    // Taken from the same frozen moment as the outlined picture below and also with effects, so
    // the outlines are the only setting that differs between the two.
    Shot plain = st.Take(true);
    float grassLight = 0.0f, grassDark = 1.0f;
    {
        std::vector<float> ls;
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 7) {
                const std::uint8_t* p = plain.At(x, y);
                // Grass: clearly green.
                if (p[1] > p[0] + 40 && p[1] > p[2] + 40) ls.push_back(Luminance(p));
            }
        std::sort(ls.begin(), ls.end());
        if (!ls.empty()) {
            // The 5th and 95th percentiles stand for the dark and light tones, so a few odd green
            // pixels cannot set them: of 1000 samples, indices 50 and 950 are taken. Even a single
            // sample keeps both indices in range.
            grassDark = ls[ls.size() / 20];
            grassLight = ls[ls.size() * 19 / 20];
        }
    }
    std::printf("\ngrass tones (relative luminance, from the picture): light %.3f, dark %.3f\n\n", grassLight, grassDark);
    GameSettings::SetOutlinesOn(true);
    const Shot on = st.Take(true);
    GameSettings::SetOutlinesOn(false);
    struct Target {
        std::string name;
        Vec3 at;
        float reach;  // world units round the centre to look in
    };
    std::vector<Target> targets;
    targets.push_back({"hero", st.session.Game().hero->Object().Position(), 0.75f});
    for (const Ref<EnemyBase>& e : EnemyBase::All) {
        const EnemyBase* enemy = e.Get();
        if (!enemy) continue;
        const std::string name = enemy->Object().Name();
        // One row for each object name: later enemies with a name already listed are skipped.
        if (std::any_of(targets.begin(), targets.end(), [&](const Target& t) { return t.name == name; })) continue;
        targets.push_back({name, enemy->Object().Position(), 0.75f});
    }
    bool seed = false, spit = false;
    st.session.GetScene().ForEachBehaviour<Projectile>([&](const Projectile& p) {
        // An inactive projectile is not drawn, so there would be nothing to measure at its
        // position.
        if (!p.Object().ActiveInHierarchy()) return;
        const bool mine = p.fromPlayer;
        if ((mine && seed) || (!mine && spit)) return;
        (mine ? seed : spit) = true;
        targets.push_back({mine ? "seed" : "spit", p.Object().Position(), 0.22f});
    });
    std::cout << "| object | outline luminance | On vs light grass | On vs dark grass | rim luminance (Off) | Off vs light | Off vs dark |\n"
                 "| --- | --- | --- | --- | --- | --- | --- |\n";
    // Pixels per world unit, as orthographicSize is half the height of the view. With a size of 5
    // and 720 rows this is 72, so a reach of 0.75 searches 54 pixels each way.
    const float ppu = static_cast<float>(h) / (2.0f * camera->orthographicSize);
    for (const Target& t : targets) {
        // The outline is where the two pictures differ; the sprite's own rim
        // is the unchanged pixels just inside it.
        const Vec2 c = camera->WorldToScreen(t.at, w, h);
        const int r = static_cast<int>(t.reach * ppu);
        auto changed = [&](int x, int y) {
            const std::uint8_t* a = plain.At(x, y);
            const std::uint8_t* b = on.At(x, y);
            // Sums the differences of the three colours. A shift of 20 in each gives 60 and does
            // not count; 21 in each gives 63 and does.
            return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
        };
        std::vector<float> ring, rim;
        for (int y = static_cast<int>(c.y) - r; y <= static_cast<int>(c.y) + r; ++y)
            for (int x = static_cast<int>(c.x) - r; x <= static_cast<int>(c.x) + r; ++x) {
                // The one-pixel margin keeps all four neighbours inside the picture.
                if (x < 1 || y < 1 || x >= w - 1 || y >= h - 1) continue;
                if (changed(x, y)) {
                    ring.push_back(Luminance(on.At(x, y)));
                    continue;
                }
                // Unchanged, next to the ring and on its inner side: the sprite's rim.
                const float d = std::hypot(static_cast<float>(x) - c.x, static_cast<float>(y) - c.y);
                const int nx[4] = {1, -1, 0, 0}, ny[4] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    if (!changed(x + nx[k], y + ny[k])) continue;
                    // The changed neighbour must lie farther from the centre than this pixel. With
                    // the ring 10 pixels out, pixel 9 has it on its outer side and counts as rim,
                    // while pixel 11 has it on its inner side and is grass. The break keeps a
                    // pixel with two such neighbours from counting twice.
                    if (std::hypot(static_cast<float>(x + nx[k]) - c.x, static_cast<float>(y + ny[k]) - c.y) > d) {
                        rim.push_back(Luminance(plain.At(x, y)));
                        break;
                    }
                }
            }
        // Reorders the list it is given. For an even count it takes the upper of the two middle
        // values: of four, the third smallest.
        auto median = [](std::vector<float>& v) {
            // No luminance is negative, so -1 marks an object for which no such pixels were found;
            // the ratios worked out from it in that row come out negative and mean nothing.
            if (v.empty()) return -1.0f;
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        const float edge = median(ring), own = median(rim);
        std::printf("| %s | %.3f | %.2f : 1 | %.2f : 1 | %.3f | %.2f : 1 | %.2f : 1 |\n", t.name.c_str(), edge,
                    Contrast(edge, grassLight), Contrast(edge, grassDark), own, Contrast(own, grassLight),
                    Contrast(own, grassDark));
    }
    GameSettings::SetOutlinesOn(false);
    Preferences::SetCurrent(nullptr);
    SDL_GL_DeleteContext(gl.context);
    SDL_DestroyWindow(gl.window);
    SDL_Quit();
    return 0;
}
