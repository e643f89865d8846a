// The effects drawn over the designed scene: what each game event shows, the
// flash ration (at most three a second, none over a quarter of the screen, in
// every mode), Reduced motion (no shake, no flash, fewer particles), the
// outlines (one dark quad behind each chosen sprite, the sprite untouched),
// and that none of it changes the game: no scene objects, no draws from the
// game's random numbers, the camera left where it is, a still screen still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameEffects.h"
#include "Scripts/GameFeedback.h"
#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SettingsMenu.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/image/Texture.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/EffectsLayer.h"
#include "platform/render/OutlineCache.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldPass.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace {

// One step of a sixtieth of a second. Tests turn seconds into frames with it, so 300 frames are
// five seconds.
constexpr float Dt = 1.0f / 60.0f;

// Draws nothing and counts the calls. The count lives with the caller, because the renderer itself
// is handed over to the session; the integer must stay alive for as long as the session may still
// render.
class NullRenderer final : public FrameRenderer {
public:
    explicit NullRenderer(int& count) : renders(count) {}
    void Render(DrawList&, int, int) override { ++renders; }
    int LastDrawCalls() const override { return 0; }
    std::vector<std::uint8_t> ReadPixels(int, int) const override { return {}; }

private:
    int& renders;
};

class Effects : public ::testing::Test {
protected:
    // The order matters: old statics are cleared and the in-memory store is installed before the
    // session is built, so the session starts from an empty set of preferences and not from what
    // an earlier test chose.
    void SetUp() override {
        ResetGameStatics();
        Preferences::SetCurrent(&store);
        GameSettings::SetSystemReducedMotion(false);
        session = std::make_unique<GameSession>(SoundClips{}, FontLibrary::BuiltIn(), 1);
        Run(3);
    }
    // Takes things down in the reverse order: the session goes while the store is still installed,
    // and the store's pointer is withdrawn before the fixture, which owns the store, is destroyed.
    void TearDown() override {
        session.reset();
        GameSettings::SetSystemReducedMotion(false);
        Preferences::SetCurrent(nullptr);
        ResetGameStatics();
    }
    // Steps the session without drawing it. A test that needs a frame drawn, or laid out, calls
    // Render itself.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) session->StepExactly(Dt, input);
    }
    // Begins a new run and then jumps to the room, so it can be called again in the same test. The
    // time is cut down to whole frames: 0.75 s is about 45 steps.
    void StartRoom(int room, float seconds) {
        session->Game().gameManager->StartRun();
        session->Game().roomManager->StartRoom(room);
        Run(static_cast<int>(seconds / Dt));
    }
    // The first living enemy in the list's order, or null when none is alive. A reference in the
    // list can be empty and an enemy can be listed though dead, so both are checked.
    EnemyBase* FirstEnemy() {
        for (const Ref<EnemyBase>& e : EnemyBase::All)
            if (EnemyBase* enemy = e.Get(); enemy && enemy->IsAlive()) return enemy;
        return nullptr;
    }
    PlayerHealth& Health() { return *session->Game().hero->Health(); }
    const EffectsLayer& Layer() { return session->Effects().Layer(); }

    MemoryPreferences store;
    std::unique_ptr<GameSession> session;
    InputSnapshot input;
};

// The flashes let through in any one second, at most.
template <class Log>
int MostFlashesInASecond(const Log& log) {
    // The busiest second can be slid along until it starts at a flash, so trying one window from
    // each flash is enough. The log must be in order of start time. Flashes at 0, 0.3, 0.6 and 1.0
    // give 3: the window from 0 leaves out the one at 1.0, and the window from 0.3 holds three
    // again.
    int most = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        int n = 0;
        // The small slack puts a flash that comes a full second later into the next window, even
        // when the summed frame times fall a hair short of 1.
        for (std::size_t j = i; j < log.size() && log[j].started - log[i].started < 1.0f - 1e-4f; ++j) ++n;
        most = std::max(most, n);
    }
    return most;
}

// The union of the quads' boxes added to `list`, as a share of its target:
// a grid fine enough for the edge bands' straight sides.
float CoveredShare(const DrawList& list) {
    const int w = list.TargetWidth(), h = list.TargetHeight();
    // One cell for each pixel of the target. Marking cells, not adding up areas, makes overlapping
    // quads count once.
    std::vector<bool> covered(static_cast<std::size_t>(w * h), false);
    const auto& v = list.Vertices();
    // Four vertices make one quad. Its upright bounding box stands for it, so a tilted quad counts
    // as more than it covers; the error is on the strict side for a ceiling. Transparency is not
    // looked at.
    for (std::size_t q = 0; q + 3 < v.size(); q += 4) {
        float x0 = v[q].x, x1 = v[q].x, y0 = v[q].y, y1 = v[q].y;
        for (std::size_t k = 1; k < 4; ++k) {
            x0 = std::min(x0, v[q + k].x), x1 = std::max(x1, v[q + k].x);
            y0 = std::min(y0, v[q + k].y), y1 = std::max(y1, v[q + k].y);
        }
        // The low edge is rounded down and the high edge up, so a pixel touched in part counts
        // whole: a box from 2.3 to 5.1 marks 2, 3, 4 and 5. The limits also cut off whatever lies
        // outside the target.
        for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h, static_cast<int>(std::ceil(y1))); ++y)
            for (int x = std::max(0, static_cast<int>(x0)); x < std::min(w, static_cast<int>(std::ceil(x1))); ++x)
                covered[static_cast<std::size_t>(y * w + x)] = true;
    }
    return static_cast<float>(std::count(covered.begin(), covered.end(), true)) / static_cast<float>(w * h);
}

}  // namespace

TEST(EffectsLayerFlashes, AtMostThreeASecondAndNoneOverAQuarterOfTheScreenAtAnySize) {
    struct Screen {
        int w, h;
    };
    // Wide, square and tall shapes, because a band along the edges or a disc in the middle takes a
    // different share of each.
    for (Screen s : {Screen{1280, 720}, Screen{2532, 1170}, Screen{1000, 1000}, Screen{390, 844}, Screen{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        EffectsLayer fx;
        fx.SetHeartbeat(true, {0.6f, 0.0f, 0.05f, 1.0f});
        FontLibrary& fonts = *FontLibrary::BuiltIn();
        float biggest = 0.0f;
        // Asked for a hurt glow and a bloom every frame for five seconds, beside the heartbeat.
        for (int frame = 0; frame < 300; ++frame) {
            DrawList list;
            list.Reset(s.w, s.h, Rgba{});
            // The world's origin sits in the middle of the screen and 12.4 units fit its height,
            // so at 720 pixels a unit is about 58 pixels.
            WorldPass::View view{{0.0f, 0.0f}, static_cast<float>(s.h) / 12.4f, s.w * 0.5f, s.h * 0.5f};
            // Built before the flashes are asked for, so the layer has been given this screen's
            // size and view by then.
            fx.BuildWorld(list, view);
            fx.EdgeGlow({0.85f, 0.04f, 0.04f, 1.0f}, 0.3f);
            fx.Bloom({0.0f, 0.0f}, 40.0f, Rgba::White(), 0.35f);
            fx.Step(Dt);
            // The edge glow and the bloom are drawn by different passes. Each gets its own list,
            // so the share measured is that of one pass at a time and the largest of them is kept.
            DrawList glow;
            glow.Reset(s.w, s.h, Rgba{});
            fx.BuildUnderUi(glow, fonts, 1.0f);
            glow.Finish();
            biggest = std::max(biggest, CoveredShare(glow));
            DrawList bloom;
            bloom.Reset(s.w, s.h, Rgba{});
            fx.BuildWorld(bloom, view);
            bloom.Finish();
            biggest = std::max(biggest, CoveredShare(bloom));
        }
        EXPECT_LE(MostFlashesInASecond(fx.FlashLog()), EffectsLayer::MaxFlashesPerSecond);
        EXPECT_GE(fx.FlashLog().size(), 12u) << "the ration lets some through: three a second for five seconds";
        // Two requests a frame for 300 frames make 600. At three a second about 15 can pass, so
        // well over 500 must have been turned away.
        EXPECT_GT(fx.FlashesRefused(), 500);
        // The coverage here is the layer's own figure for each flash; the next check holds the
        // drawn quads to the same limit, so a wrong figure would not hide a large flash.
        for (const EffectsLayer::Flash& f : fx.FlashLog()) EXPECT_LE(f.coverage, EffectsLayer::MaxFlashCoverage);
        EXPECT_LE(biggest, EffectsLayer::MaxFlashCoverage) << "measured from the quads drawn";
        ::testing::Test::RecordProperty("flashes_" + std::to_string(s.w) + "x" + std::to_string(s.h),
                                        std::to_string(fx.FlashLog().size()) + " let through, " +
                                            std::to_string(fx.FlashesRefused()) + " refused, most in a second " +
                                            std::to_string(MostFlashesInASecond(fx.FlashLog())) + ", largest share " +
                                            std::to_string(biggest));
        // A floor as well as a ceiling: a layer that drew nothing would pass the limits above.
        EXPECT_GT(biggest, 0.1f) << "the glow did show";
    }
}

TEST_F(Effects, HurtEveryFrameAtLowHealthStaysWithinTheFlashRationInBothModes) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "Reduced" : "Full");
        GameSettings::SetReducedMotion(reduced);
        StartRoom(1, 0.2f);
        // Both modes run in one session with one layer, so its log can still hold flashes from the
        // pass before. Flashes that started earlier than this moment are left out of the count
        // below.
        const float since = Layer().Time();
        Health().currentHp = 25.0f;  // below 30 %: the heartbeat runs
        // Four seconds of a hurt in every frame. The hits take at most 240 x 0.02 = 4.8 of the 25
        // points, so they don't end the run by themselves.
        for (int i = 0; i < 240; ++i) {
            Health().TakeDamage(0.02f);
            Run(1);
            session->Render(1280, 720);
        }
        std::vector<EffectsLayer::Flash> log;
        for (const EffectsLayer::Flash& f : Layer().FlashLog())
            if (f.started >= since) log.push_back(f);
        EXPECT_LE(MostFlashesInASecond(log), EffectsLayer::MaxFlashesPerSecond);
        if (reduced) {
            EXPECT_TRUE(log.empty()) << "no flash at all with Reduced motion";
            EXPECT_EQ(Layer().ShakeOffset(720), Vec2{});
        } else {
            // Four seconds at three a second allow about 12; asking for 8 leaves room for how the
            // hurts and beats happen to fall.
            EXPECT_GE(log.size(), 8u) << "hurts and beats did flash, rationed";
        }
    }
}

TEST_F(Effects, AKillPuffsInTheEnemysColoursAndItsCoinsFlyToTheCounterWhichPops) {
    StartRoom(3, 2.0f);
    EnemyBase* enemy = FirstEnemy();
    ASSERT_NE(enemy, nullptr);
    // Read before the blow, since the enemy may be gone after it.
    const int coins = enemy->coinValue;
    enemy->TakeDamage(1e6f, false, false, {});
    Run(1);
    ASSERT_FALSE(Layer().Particles().empty());
    EXPECT_EQ(static_cast<int>(Layer().Coins().size()), std::min(coins, GameEffects::MaxCoinsFlown));
    float longest = 0.0f;
    for (const EffectsLayer::Particle& p : Layer().Particles()) longest = std::max(longest, p.life);
    EXPECT_LE(longest, 0.4f) << "a kill's puff is over within 0.4 s";
    // A little past the 0.4 s a puff may last. The check is on petals alone, because hits on other
    // enemies can throw sparks in the meantime.
    Run(static_cast<int>(0.45f / Dt));
    for (const EffectsLayer::Particle& p : Layer().Particles()) EXPECT_NE(p.shape, EffectsLayer::Shape::Petal);
    Run(60);
    // The hero may have shot more down meanwhile: at least these arrived, and
    // no coin is ever in the air for more than a second.
    EXPECT_GE(Layer().CoinsArrived(), std::min(coins, GameEffects::MaxCoinsFlown));
    for (const EffectsLayer::Coin& c : Layer().Coins()) EXPECT_LT(c.age, 1.0f);
}

TEST_F(Effects, HitSparksLeaveTheRimOutwardsAndNeverCrossTheEnemy) {
    EffectsLayer& fx = session->Effects().Layer();
    GameFeedback::Event hit;
    hit.kind = GameFeedback::Kind::EnemyHit;
    hit.center = {1.0f, 1.0f};
    // The first two hits land 0.3 from the centre, inside this radius of 0.45, so the sparks have
    // to start at the rim and not at the point of the hit. The third lies on the centre, where
    // there is no outward direction to take from the two points.
    hit.radius = 0.45f;
    // From the left, from above, and a seed right on the centre.
    for (Vec2 at : {Vec2{0.7f, 1.0f}, Vec2{1.0f, 1.3f}, Vec2{1.0f, 1.0f}}) {
        fx.Clear();
        hit.at = at;
        session->Effects().Play(hit);
        ASSERT_FALSE(fx.Particles().empty());
        // Up to a third of a second, or until the sparks have died. The layer is stepped directly,
        // so the world stands still and no other event adds particles.
        for (int step = 0; step < 20 && !fx.Particles().empty(); ++step) {
            for (const EffectsLayer::Particle& p : fx.Particles()) {
                EXPECT_EQ(p.shape, EffectsLayer::Shape::Spark);
                const float d = (p.pos - hit.center).Magnitude();
                // The one per cent allows for rounding: a spark may be as near as 0.4455.
                EXPECT_GE(d, hit.radius * 0.99f) << "a spark over the enemy's tint";
            }
            fx.Step(Dt);
        }
    }
}

TEST_F(Effects, TheBossArrivesWithItsBannerAndAShakeAndFallsInABurst) {
    // The time is chosen to fall while the landing's shake is still going; a longer wait could
    // find the picture at rest.
    StartRoom(5, 0.75f);
    EXPECT_TRUE(Layer().Animating());
    EXPECT_NE(Layer().ShakeOffset(720), Vec2{}) << "the landing shakes the picture";
    const Vec3 cameraAt = session->Game().camera->Object().Position();
    session->Render(1280, 720);
    EXPECT_EQ(session->Game().camera->Object().Position(), cameraAt) << "the camera object never shakes";

    // The boss is told from other enemies by the 25 coins it is worth, so a change to that value
    // has to be made here too.
    EnemyBase* boss = nullptr;
    for (const Ref<EnemyBase>& e : EnemyBase::All)
        if (e.Get() && e->coinValue == 25) boss = e.Get();
    ASSERT_NE(boss, nullptr);
    // Counted before the blow, as the boss's arrival may have flashed already. The bloom is
    // subject to the ration like other flashes, so it needs a free place at this moment.
    const std::size_t flashes = Layer().FlashLog().size();
    boss->TakeDamage(1e6f, false, false, {});
    Run(1);
    EXPECT_GE(Layer().Particles().size(), 30u);
    EXPECT_EQ(Layer().FlashLog().size(), flashes + 1) << "the defeat's bloom";
}

TEST_F(Effects, ReducedMotionKeepsAFewParticlesAndNothingElse) {
    // Plays the same scene in the given mode and returns the particles it left. The layer is
    // cleared after the room has begun, so that what the arrival showed is not counted with the
    // kills and the hurt.
    auto kill = [&](bool reduced) {
        GameSettings::SetReducedMotion(reduced);
        StartRoom(5, 0.75f);
        session->Effects().Layer().Clear();
        for (const Ref<EnemyBase>& e : EnemyBase::All)
            if (EnemyBase* enemy = e.Get(); enemy && enemy->IsAlive()) enemy->TakeDamage(1e6f, false, false, {});
        Health().TakeDamage(5.0f);
        Run(1);
        return Layer().Particles().size();
    };
    // Full has to go first: the shake and coin checks at the end read the layer as the Reduced
    // pass leaves it.
    const std::size_t full = kill(false);
    EXPECT_FALSE(Layer().FlashLog().empty());
    const std::size_t fewer = kill(true);
    EXPECT_GT(fewer, 0u);
    // Less than half: if Full shows 40, Reduced may show at most 19.
    EXPECT_LT(fewer * 2, full);
    EXPECT_EQ(Layer().ShakeOffset(720), Vec2{});
    EXPECT_LE(Layer().Coins().size(), 3u) << "one coin a kill";
}

TEST_F(Effects, DeathAndACleanedRoomPlayInTheWorldUnderThePanelsTheyComeWith) {
    // The draft and the end panel come up with these bursts: the petals are
    // drawn with the world, before the interface, and none of them over it
    // (over the UI only coins fly, to the coin counter).
    auto worldQuads = [&] {
        // After the frame is drawn, the effects' world pass is built once more into a list of its
        // own. The count therefore holds effect quads and no sprites.
        session->Render(1280, 720);
        DrawList list;
        list.Reset(1280, 720, Rgba{});
        Layer().BuildWorld(list, WorldPass::ViewOf(*session->Game().camera, 1280, 720));
        return list.QuadCount();
    };
    auto overUi = [&] {
        return std::count_if(Layer().Particles().begin(), Layer().Particles().end(),
                             [](const EffectsLayer::Particle& p) { return p.overUi; });
    };
    StartRoom(1, 2.0f);
    // Strikes down one enemy a frame until the room is cleared; frames with none alive simply step
    // on. The guard ends the loop after 15 seconds, and the state check below then fails instead
    // of the test hanging.
    for (int guard = 0; guard < 900 && session->Game().gameManager->State() == GameState::Playing; ++guard) {
        if (EnemyBase* e = FirstEnemy()) e->TakeDamage(1e6f, false, false, {});
        Run(1);
    }
    ASSERT_EQ(session->Game().gameManager->State(), GameState::Draft);
    EXPECT_GE(worldQuads(), 20u) << "the flourish, in the world";
    EXPECT_EQ(overUi(), 0) << "nothing over the draft";

    StartRoom(2, 1.0f);
    // Effects may already be in the world when the hero falls, so the petals are measured as what
    // is added to this count.
    const std::size_t before = worldQuads();
    Health().TakeDamage(1e6f);
    Run(1);
    ASSERT_EQ(session->Game().gameManager->State(), GameState::GameOver);
    EXPECT_GE(worldQuads(), before + 20u) << "the hero's petals, in the world";
    EXPECT_EQ(overUi(), 0) << "nothing over the end panel";
}

TEST_F(Effects, TheGameIsTheSameWhateverTheEffectsShow) {
    // The busiest effects (Full motion, outlines, every frame drawn) against
    // the fewest (Reduced, no outlines, nothing drawn): the same objects, the
    // same draws from the game's random numbers, the same run. (The simulator's
    // traces, which run with effects, pin this against the designed game.)
    auto play = [&](bool busy) {
        // The old session must be gone before the statics are reset, and the settings are in place
        // before the new one is built. Both runs then start alike except for the two switches.
        session.reset();
        ResetGameStatics();
        GameSettings::SetReducedMotion(!busy);
        GameSettings::SetOutlinesOn(busy);
        session = std::make_unique<GameSession>(SoundClips{}, FontLibrary::BuiltIn(), 1);
        // Seeded after the session is built, so both runs draw from the same point whatever the
        // construction used.
        Random::InitState(11);
        Run(5);
        GameManager* gm = session->Game().gameManager.Get();
        gm->StartRun();
        std::size_t mostParticles = 0;
        for (int i = 0; i < 900; ++i) {
            if (i % 20 == 0)
                for (const Ref<EnemyBase>& e : EnemyBase::All)
                    if (EnemyBase* enemy = e.Get(); enemy && enemy->IsAlive()) {
                        // Sixty per cent of what is left, every 20 frames: 10 points become 4,
                        // then 1.6. Such a hit wounds without killing, which keeps hit effects
                        // coming.
                        enemy->TakeDamage(enemy->currentHp * 0.6f, false, false, {});
                        break;
                    }
            Run(1);
            if (busy) session->Render(1280, 720);
            mostParticles = std::max(mostParticles, Layer().Particles().size());
        }
        // Particles must appear in the quiet run too, or the comparison would be with a game that
        // showed no effects.
        EXPECT_GT(mostParticles, 0u);
        std::string names;
        // The names are joined in scene order, so an added, missing or reordered object changes
        // the text.
        for (const SceneObject* o : session->GetScene().Objects()) names += o->Name() + ";";
        // Draws the next number as a fingerprint of the generator: had one run drawn more or fewer
        // numbers than the other, the two would stand at different points of the sequence and this
        // value would differ.
        return names + std::to_string(Random::Value()) + ";" +
               std::to_string(session->Game().hero->Object().Position().x) + ";" +
               std::to_string(static_cast<int>(gm->State())) + ";" + std::to_string(gm->RunCoins());
    };
    const std::string busy = play(true);
    const std::string quiet = play(false);
    EXPECT_EQ(busy, quiet);
    GameSettings::SetOutlinesOn(false);
    GameSettings::SetReducedMotion(false);
}

TEST_F(Effects, PausedTheCoinsInFlightWaitHiddenUnderThePausePanel) {
    StartRoom(3, 2.0f);
    EnemyBase* enemy = FirstEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->TakeDamage(1e6f, false, false, {});
    // A few frames only, so that the coins are still on their way.
    Run(3);
    ASSERT_FALSE(Layer().Coins().empty());
    auto overUiQuads = [&] {
        session->Render(1280, 720);  // the session says whether the game is held
        DrawList list;
        list.Reset(1280, 720, Rgba{});
        Layer().BuildOverUi(list, WorldPass::ViewOf(*session->Game().camera, 1280, 720));
        return list.QuadCount();
    };
    EXPECT_GT(overUiQuads(), 0u);
    session->Pause(PauseReason::Asked, InputSnapshot{});
    ASSERT_TRUE(session->Paused());
    const std::size_t held = Layer().Coins().size();
    // Half a second of steps while paused. If the coins moved on unseen, some could arrive and the
    // count would drop.
    Run(30);
    EXPECT_EQ(overUiQuads(), 0u) << "nothing over the pause panel";
    EXPECT_EQ(Layer().Coins().size(), held) << "held with the world";
    session->Resume(PauseReason::Asked);
    EXPECT_GT(overUiQuads(), 0u) << "back over the UI";
}

TEST_F(Effects, AStillScreenIsNotDrawnAgainOnceTheEffectsAreOver) {
    int renders = 0;
    session->SetRenderer(std::make_unique<NullRenderer>(renders));
    session->Effects().Layer().Spray(EffectsLayer::Burst{}, {0.0f, 0.0f});
    session->Effects().Layer().SendCoins({0.0f, 0.0f}, 3);
    // Ten seconds, long enough for the spray and the coins to run out.
    for (int i = 0; i < 600; ++i) {
        Run(1);
        session->Render(1280, 720);
    }
    EXPECT_FALSE(session->Effects().Layer().Animating());
    const int settled = renders;
    for (int i = 0; i < 60; ++i) {
        Run(1);
        // Render returns false when it had no need to draw. The counter is checked afterwards as
        // well, so neither the answer nor the renderer is taken on its own word.
        EXPECT_FALSE(session->Render(1280, 720)) << "still title, frame " << i;
    }
    EXPECT_EQ(renders, settled);
    // A puff on the title is drawn while it moves.
    session->Effects().Layer().Spray(EffectsLayer::Burst{}, {0.0f, 0.0f});
    Run(1);
    EXPECT_TRUE(session->Render(1280, 720));
    // Checked on two frames in a row: the first alone could be drawn just because the puff
    // appeared.
    Run(1);
    EXPECT_TRUE(session->Render(1280, 720));
}

TEST(Outlines, OneDarkQuadBehindEachChosenSpriteAndTheSpriteItselfUntouched) {
    Scene scene;
    SceneObject* cam = scene.CreateObject("Camera");
    auto* camera = cam->AddBehaviour<Camera>();
    camera->orthographicSize = 6.2f;
    auto tex = std::make_shared<Texture>(16, 16);
    // An opaque square of 8 by 8 texels with a clear border of 4 on every side, which leaves the
    // outline a shape to follow inside the picture.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) tex->SetPixel(x, y, {0.9f, 0.8f, 0.2f, 1.0f});
    tex->Commit();
    auto sprite = std::make_shared<Sprite>(tex, PixelRect{0, 0, 16, 16}, Vec2{0.5f, 0.5f}, 16.0f);
    struct Case {
        int order;
        bool outlined;
    };
    // Six sprites, three of them with an order that gets an outline. That makes 6 quads without
    // the option and 6 + 3 = 9 with it.
    for (Case c : {Case{0, false}, Case{2, true}, Case{3, true}, Case{4, false}, Case{5, true}, Case{10, false}}) {
        SceneObject* o = scene.CreateObject("s" + std::to_string(c.order));
        auto* r = o->AddBehaviour<SpriteRenderer>();
        r->sprite = sprite;
        r->sortingOrder = c.order;
        r->color = {1.0f, 0.6f, 0.6f, 1.0f};  // a hit tint stays the sprite's own
    }
    FontLibrary& fonts = *FontLibrary::BuiltIn();
    OutlineCache cache;
    WorldPass::Options options;
    // The style is given a pointer to the cache, so the cache is declared first and outlives the
    // build that fills it.
    options.outline = GameEffects::OutlineStyle(&cache);
    DrawList plain, outlined;
    plain.Reset(640, 360, Rgba{});
    outlined.Reset(640, 360, Rgba{});
    WorldPass::Build(scene, *camera, plain, fonts);
    WorldPass::Build(scene, *camera, outlined, fonts, &options);
    EXPECT_EQ(plain.QuadCount(), 6u);
    EXPECT_EQ(outlined.QuadCount(), 9u) << "orders 2, 3 and 5: enemies, the hero, seeds and spit";
    EXPECT_EQ(cache.Size(), 1u) << "one silhouette for the shared sprite";
    plain.Finish();
    outlined.Finish();
    // Every sprite quad of the plain list is in the outlined one, unchanged.
    for (std::size_t q = 0; q < plain.Vertices().size(); q += 4) {
        bool found = false;
        for (std::size_t k = 0; k < outlined.Vertices().size() && !found; k += 4) {
            // Looked up by search, since the outline quads shift the sprites' places in the list.
            // Positions and colours must be exactly equal, with no tolerance, because the sprite
            // is meant to be left alone.
            found = true;
            for (int i = 0; i < 4; ++i) {
                const DrawVertex& a = plain.Vertices()[q + i];
                const DrawVertex& b = outlined.Vertices()[k + i];
                found = found && a.x == b.x && a.y == b.y && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
            }
        }
        EXPECT_TRUE(found) << "sprite quad " << q / 4 << " changed";
    }
    // The outline is InkDark and reaches the margin past the sprite.
    int dark = 0;
    // Three outlines of four vertices make 12. Red and green are enough to tell the outline from
    // the sprites' tint, and are compared as bytes because that is how a vertex stores them.
    for (const DrawVertex& v : outlined.Vertices()) dark += v.r == ToByte(0.16f) && v.g == ToByte(0.18f);
    EXPECT_EQ(dark, 12);
}

TEST(Outlines, ASilhouetteGrowsByItsRadiusAndStaysWhite) {
    Texture tex(9, 9);
    tex.SetPixel(4, 4, Rgba::White());
    // Growing by 3 adds 3 texels on each side: 9 becomes 15, and the texel at (4, 4) moves to (7,
    // 7).
    auto grown = OutlineCache::Grow(tex, PixelRect{0, 0, 9, 9}, 3);
    ASSERT_EQ(grown->Width(), 15);
    EXPECT_EQ(grown->GetPixel(7, 7).a, 1.0f) << "the texel itself";
    EXPECT_EQ(grown->GetPixel(10, 7).a, 1.0f) << "three texels out";
    EXPECT_GT(grown->GetPixel(7, 10).a, 0.99f);
    EXPECT_EQ(grown->GetPixel(12, 7).a, 0.0f) << "five out: past the outline";
    // Three across and three up is about 4.24 from the texel, past the radius of 3; a square brush
    // would have filled it.
    EXPECT_LT(grown->GetPixel(10, 10).a, 0.5f) << "a disc, not a square";
    EXPECT_EQ(grown->GetPixel(10, 7).r, 1.0f);
    // An empty picture grows nothing.
    Texture clear(4, 4);
    auto none = OutlineCache::Grow(clear, PixelRect{0, 0, 4, 4}, 2);
    for (int y = 0; y < none->Height(); ++y)
        for (int x = 0; x < none->Width(); ++x) EXPECT_EQ(none->GetPixel(x, y).a, 0.0f);
}

TEST_F(Effects, MotionAndOutlinesAreSwitchesOnTheSettingsScreenAndKept) {
    SettingsMenu* menu = session->Game().settings.Get();
    menu->Show(false);
    ASSERT_NE(menu->MotionLabel(), nullptr);
    ASSERT_NE(menu->OutlinesLabel(), nullptr);
    EXPECT_EQ(menu->MotionLabel()->text, "Motion: Full");
    EXPECT_EQ(menu->OutlinesLabel()->text, "Outlines: Off");

    // Never chosen, Motion follows the system's wish; once chosen, the choice.
    GameSettings::SetSystemReducedMotion(true);
    EXPECT_TRUE(GameSettings::ReducedMotion());
    // The system's wish was changed outside the menu, so the menu is shown again before its label
    // is read.
    menu->Show(false);
    EXPECT_EQ(menu->MotionLabel()->text, "Motion: Reduced");
    // The label sits on a child of the button's object, hence the step up to the parent. Invoking
    // the click takes the same path as a press. It switches away from what is in force, here the
    // system's Reduced, and so lands on Full.
    menu->MotionLabel()->Object().Parent()->GetBehaviour<Button>()->onClick.Invoke();
    EXPECT_EQ(menu->MotionLabel()->text, "Motion: Full");
    // The fallback of -1 tells a stored 0 from nothing stored. The system still asks for less
    // motion here, so the next check shows that the stored choice wins.
    EXPECT_EQ(store.GetInt(GameSettings::MotionKey, -1), 0);
    EXPECT_FALSE(GameSettings::ReducedMotion());

    menu->OutlinesLabel()->Object().Parent()->GetBehaviour<Button>()->onClick.Invoke();
    EXPECT_EQ(menu->OutlinesLabel()->text, "Outlines: On");
    EXPECT_EQ(store.GetInt(GameSettings::OutlinesKey, -1), 1);
    // A value no setting has reads as the default.
    store.SetInt(GameSettings::OutlinesKey, 7);
    EXPECT_FALSE(GameSettings::OutlinesOn());

    // Laid out with the rest: every row on screen, none over another or over "Back".
    session->Render(1280, 720);
    std::vector<ScreenRect> rects;
    for (Text* t : {menu->SoundLabel(), menu->TextLabel(), menu->StickLabel(), menu->MotionLabel(), menu->OutlinesLabel()})
        rects.push_back(t->Object().Parent()->GetBehaviour<Widget>()->Rect());
    const Button* back = nullptr;
    session->GetScene().ForEachBehaviour<Button>([&](const Button& b) {
        if (b.Object().Name() == "BackButton") back = &b;
    });
    ASSERT_NE(back, nullptr);
    rects.push_back(back->Object().GetBehaviour<Widget>()->Rect());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_GT(rects[i].Width(), 0.0f);
        EXPECT_GE(rects[i].y0, 0.0f);
        EXPECT_LE(rects[i].y1, 720.0f);
        // Each pair is compared once. "Back" was added last, so every row is also held against it.
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            // Two rectangles are apart when one ends at or before the start of the other on either
            // axis. Touching edges are allowed: rows from 100 to 160 and from 160 to 220 pass.
            const bool apart = rects[i].x1 <= rects[j].x0 || rects[j].x1 <= rects[i].x0 || rects[i].y1 <= rects[j].y0 ||
                               rects[j].y1 <= rects[i].y0;
            EXPECT_TRUE(apart) << "rows " << i << " and " << j << " overlap";
        }
    }
}
