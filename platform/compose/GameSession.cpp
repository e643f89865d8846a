#include "platform/compose/GameSession.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameEffects.h"
#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/HUD.h"
#include "Scripts/Joystick.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/RoomManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Json.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The label a button shows: the first text widget on it or below it.
const Text* LabelOf(const SceneObject& object) {
    if (auto* text = object.GetBehaviour<Text>()) return text;
    for (const SceneObject* child : object.Children()) {
        if (const Text* text = LabelOf(*child)) return text;
    }
    return nullptr;
}

std::string RectJson(const ScreenRect& r) {
    return "{\"x0\":" + Json::Fixed(r.x0, 1) + ",\"y0\":" + Json::Fixed(r.y0, 1) + ",\"x1\":" + Json::Fixed(r.x1, 1) +
           ",\"y1\":" + Json::Fixed(r.y1, 1) + "}";
}

// The box around every visible graphic below `node`; "null" when none shows.
std::string VisibleBox(const SceneObject& node) {
    bool any = false;
    ScreenRect box;
    auto visit = [&](auto&& self, const SceneObject& at) -> void {
        for (const SceneObject* child : at.Children()) {
            if (!child->ActiveInHierarchy()) continue;
            for (const auto& b : child->Behaviours()) {
                const auto* g = dynamic_cast<const Graphic*>(b.get());
                const Widget* w = g != nullptr && g->enabled ? g->GetWidget() : nullptr;
                if (w == nullptr) continue;
                const ScreenRect r = w->Rect();
                box = any ? ScreenRect{std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1),
                                       std::max(box.y1, r.y1)}
                          : r;
                any = true;
            }
            self(self, *child);
        }
    };
    visit(visit, node);
    return any ? RectJson(box) : std::string("null");
}

}  // namespace

namespace {
std::uint64_t EntropySeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}
}  // namespace

GameSession::GameSession(const SoundClips& clips, std::shared_ptr<FontLibrary> fontLibrary,
                         std::optional<std::uint64_t> givenSeed)
    : fonts(std::move(fontLibrary)), seed(givenSeed ? *givenSeed : EntropySeed()) {
    // Before anything is made: the draft's own generator and every other
    // default-seeded one take their seeds from this sequence.
    Random::InitState(seed);
    Rng::SeedDefaults(seed);
    // The host has installed its store: it learns how the two lifetime numbers
    // merge before anything is read from another copy of the game.
    MetaSave::DeclareMerges(Preferences::Current());
    game = ComposeGame(scene, clips);
    effects = std::make_unique<GameEffects>(game.gameManager, game.hero, game.hud);
}

void GameSession::StoredProgressChanged() {
    MainMenu* menu = game.mainMenu.Get();
    if (menu && menu->Panel() && menu->Panel()->ActiveInHierarchy()) menu->RefreshRecord();
}

void GameSession::DebugEndRun() {
    PlayerController* hero = game.hero.Get();
    PlayerHealth* health = hero ? hero->Health() : nullptr;
    if (health) health->TakeDamage(health->currentHp);
}

GameSession::~GameSession() = default;

void GameSession::SetSystemReducedMotion(bool reduced) { GameSettings::SetSystemReducedMotion(reduced); }

void GameSession::SetRecorder(SessionRecorder* fresh) {
    recorder = fresh;
    if (recorder) recorder->Begin(seed);
}

void GameSession::Feed(const SessionFeed& feed) {
    using Kind = SessionFeed::Kind;
    for (std::uint32_t i = 0; i < std::max<std::uint32_t>(feed.repeat, 1); ++i) {
        InputSnapshot input = feed.input;
        switch (feed.kind) {
            case Kind::Step: Step(feed.seconds, input); break;
            case Kind::StepExactly: StepExactly(feed.seconds, input); break;
            case Kind::LetGo: LetGo(input); break;
            case Kind::Pause: Pause(feed.reason, input); break;
            case Kind::Resume: Resume(feed.reason); break;
            case Kind::SafeArea: SetSafeArea(feed.insets); break;
        }
    }
}

int GameSession::Step(float realSeconds, InputSnapshot& input) {
    Record({.kind = SessionFeed::Kind::Step, .seconds = realSeconds, .input = input});
    return Play(FrameSteps::For(realSeconds), input);
}

int GameSession::StepExactly(float seconds, InputSnapshot& input) {
    Record({.kind = SessionFeed::Kind::StepExactly, .seconds = seconds, .input = input});
    return Play(FrameSteps::Plan{1, std::max(seconds, 0.0f)}, input);
}

int GameSession::Play(FrameSteps::Plan plan, InputSnapshot& input) {
    if (away) return 0;
    int taken = 0;
    // Each step on its own: a press that pauses the game in the first step
    // holds the world for the rest of the frame.
    FrameSteps::Play(plan, input, [this, &taken](float seconds, const InputSnapshot& stepInput) {
        const bool held = WorldHeld();
        if (!held) ++taken;
        StepGame(seconds, stepInput);
        // The effects move with the world: held with it while paused.
        if (!held) effects->Step(seconds * scene.GetClock().TimeScale());
    });
    stepsTaken += taken;
    NotePauseChange();
    return taken;
}

bool GameSession::WorldHeld() const {
    const GameManager* gm = game.gameManager.Get();
    return gm && gm->Paused();
}

void GameSession::StepGame(float seconds, const InputSnapshot& input) {
    scene.SetInput(input);
    if (!WorldHeld()) {
        scene.Step(seconds);
        return;
    }
    if (UIRoot* root = game.uiRoot.Get()) root->ProcessInput(input);
}

void GameSession::NotePauseChange() {
    if (Paused() == pausedBefore) return;
    pausedBefore = Paused();
    pauseChanged.Invoke();
}

bool GameSession::LetGo(const InputSnapshot& released) {
    Record({.kind = SessionFeed::Kind::LetGo, .input = released});
    return ReleaseAll(released);
}

bool GameSession::ReleaseAll(const InputSnapshot& released) {
    if (stepsTaken == 0) return false;
    scene.SetInput(released);
    scene.Step(0.0f);
    return true;
}

void GameSession::Pause(PauseReason why, const InputSnapshot& released) {
    Record({.kind = SessionFeed::Kind::Pause, .reason = why, .input = released});
    if (!Paused()) ReleaseAll(released);
    if (why == PauseReason::FocusLost) {
        away = true;
        // A run in play pauses, its panel saying how to play on. Elsewhere
        // (title, draft, end panel) nothing runs, so nothing is paused.
        if (GameManager* gm = game.gameManager.Get()) gm->Pause(true);
    } else if (GameManager* manager = game.gameManager.Get()) {
        manager->Pause();
    }
    NotePauseChange();
}

void GameSession::Resume(PauseReason why) {
    Record({.kind = SessionFeed::Kind::Resume, .reason = why});
    if (why == PauseReason::FocusLost) {
        away = false;
    } else if (GameManager* manager = game.gameManager.Get()) {
        manager->Resume();
    }
    NotePauseChange();
}

void GameSession::SetRenderer(std::unique_ptr<FrameRenderer> fresh) {
    renderer = std::move(fresh);
    repaint.Invalidate();
}

void GameSession::ContextLost() {
    repaint.Invalidate();
    if (renderer == nullptr) return;
    renderer->Abandon();
    renderer.reset();
}

void GameSession::ContextRestored(std::unique_ptr<FrameRenderer> fresh) {
    ContextLost();
    renderer = std::move(fresh);
}

void GameSession::SetSafeArea(const ScreenInsets& insets) {
    Record({.kind = SessionFeed::Kind::SafeArea, .insets = insets});
    if (UIRoot* root = game.uiRoot.Get()) root->safeArea = insets;
}

bool GameSession::RunInPlay() const {
    const GameManager* manager = game.gameManager.Get();
    if (manager == nullptr || Paused()) return false;
    return manager->State() == GameState::Playing || manager->State() == GameState::Draft;
}

bool GameSession::Render(int width, int height) {
    auto start = std::chrono::steady_clock::now();
    frame.Build(scene, game.camera.Get(), game.uiRoot.Get(), width, height, fonts.get(), &effects->Layer(),
                &effects->WorldOptions(height));
    double buildMs = MillisecondsSince(start);
    const bool draw = renderer != nullptr && repaint.NeedsDrawing(frame.List(), width, height);
    if (draw) {
        renderer->Render(frame.List(), width, height);
        ++stats.drawn;
    } else if (renderer != nullptr) {
        ++stats.unchanged;
    }
    double ms = MillisecondsSince(start);
    if (stats.frames == 0) {
        stats.firstBuildMs = buildMs;
        stats.firstSubmitMs = ms - buildMs;
    }
    ++stats.frames;
    stats.totalMs += ms;
    stats.maxMs = std::max(stats.maxMs, ms);
    if (draw) stats.maxDrawCalls = std::max(stats.maxDrawCalls, renderer->LastDrawCalls());
    return draw;
}

std::string GameSession::DebugJson() const {
    const GameManager* manager = game.gameManager.Get();
    const RoomManager* rooms = game.roomManager.Get();
    const PlayerController* hero = game.hero.Get();
    const Joystick* stick = game.joystick.Get();
    std::string json = "{\"state\":" + Json::Quote(manager ? ToString(manager->State()) : "None");
    json += ",\"room\":" + std::to_string(rooms ? rooms->CurrentRoom() : 0);
    json += ",\"bestRoom\":" + std::to_string(MetaSave::BestRoom());
    json += ",\"coinsTotal\":" + std::to_string(MetaSave::TotalCoins());
    json += ",\"runCoins\":" + std::to_string(manager ? manager->RunCoins() : 0);
    json += ",\"notice\":" + Json::Quote(MetaSave::Notice());
    const MainMenu* menu = game.mainMenu.Get();
    const Text* record = menu ? menu->MetaText() : nullptr;
    json += ",\"record\":" + Json::Quote(record ? std::string_view(record->text) : std::string_view());
    if (hero) {
        Vec3 p = hero->Object().Position();
        json += ",\"hero\":{\"x\":" + Json::Fixed(p.x, 4) + ",\"y\":" + Json::Fixed(p.y, 4) + "}";
        const PlayerHealth* health = hero->Health();
        json += ",\"heroHp\":" + Json::Fixed(health ? health->currentHp : 0.0f, 2);
    } else {
        json += ",\"hero\":null,\"heroHp\":0";
    }
    json += ",\"enemies\":[";
    bool firstEnemy = true;
    for (const Ref<EnemyBase>& entry : EnemyBase::All) {
        const EnemyBase* enemy = entry.Get();
        if (!enemy || !enemy->IsAlive()) continue;
        Vec3 e = enemy->Object().Position();
        json += std::string(firstEnemy ? "" : ",") + "{\"x\":" + Json::Fixed(e.x, 3) + ",\"y\":" + Json::Fixed(e.y, 3) + "}";
        firstEnemy = false;
    }
    json += "]";
    json += std::string(",\"joystickActive\":") + Json::Bool(stick && stick->IsActive());
    json += std::string(",\"paused\":") + Json::Bool(Paused());
    json += std::string(",\"away\":") + Json::Bool(away);
    json += ",\"masterGain\":" + Json::Fixed(AudioOutput::Current().Gain(), 3);
    json += ",\"uiScale\":" + Json::Fixed(game.uiRoot ? game.uiRoot->Scale() : 0.0f, 4);
    json += std::string(",\"motion\":") + (GameSettings::ReducedMotion() ? "\"Reduced\"" : "\"Full\"");
    json += std::string(",\"outlines\":") + Json::Bool(GameSettings::OutlinesOn());
    json += ",\"drawCalls\":" + std::to_string(renderer ? renderer->LastDrawCalls() : 0);
    json += ",\"ui\":" + (game.uiRoot.Get() ? RectJson(game.uiRoot->Bounds()) : std::string("null"));
    json += ",\"hud\":" + (game.hud.Get() ? VisibleBox(game.hud->Object()) : std::string("null"));

    // Every button on screen with its label and centre (pixels from the
    // bottom-left), so a test can press "PLAY" where the player would;
    // pressable when a press at its centre would reach it (nothing drawn over
    // it takes it).
    json += ",\"buttons\":[";
    bool first = true;
    UIRoot* root = game.uiRoot.Get();
    scene.ForEachBehaviour<Button>([&](const Button& button) {
        const SceneObject& object = button.Object();
        const Widget* widget = object.GetBehaviour<Widget>();
        if (!object.ActiveInHierarchy() || !widget) return;
        const Text* label = LabelOf(object);
        Vec2 c = widget->Rect().Center();
        bool pressable = root && root->ButtonAt(c) == &button;
        if (!first) json += ',';
        first = false;
        json += "{\"name\":" + Json::Quote(object.Name()) + ",\"label\":" + Json::Quote(label ? std::string_view(label->text) : std::string_view()) +
                ",\"x\":" + Json::Fixed(c.x, 1) + ",\"y\":" + Json::Fixed(c.y, 1) +
                ",\"w\":" + Json::Fixed(widget->Rect().Width(), 1) + ",\"h\":" + Json::Fixed(widget->Rect().Height(), 1) +
                ",\"pressable\":" + Json::Bool(pressable) + "}";
    });
    json += "]}";
    return json;
}
