/*
 * Steps, pauses and draws one composed game. Step and StepExactly record what they were given,
 * then hand a plan to Play, which sends each slice to the scene and the effects or, while the game
 * is paused, to the UI root alone. Two things stop play: the away flag kept here and the game
 * manager's own pause; NotePauseChange compares the two together with the state last announced.
 * Render builds the draw list every time and lets the repaint check decide whether the renderer
 * gets it.
 */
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
#include "platform/audio/MusicPlayer.h"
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

// A feed for the recorder: what the call was given.
SessionFeed Feeding(SessionFeed::Kind kind, float seconds, const InputSnapshot* input,
                    PauseReason reason = PauseReason::Asked) {
    SessionFeed feed;
    feed.kind = kind;
    feed.seconds = seconds;
    feed.reason = reason;
    // Resume and SafeArea pass null: their feeds keep a default snapshot.
    if (input) feed.input = *input;
    return feed;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

namespace {
// The first draw fills the high half, the second is XORed into the low: 1 and 2 give 0x100000002.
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

void GameSession::DebugBankCoins(int coins) { MetaSave::AddCoins(coins); }

// Defaulted here, where GameEffects is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
GameSession::~GameSession() = default;

void GameSession::SetSystemReducedMotion(bool reduced) { GameSettings::SetSystemReducedMotion(reduced); }

void GameSession::SetRecorder(SessionRecorder* fresh) {
    recorder = fresh;
    if (recorder) recorder->Begin(seed);
}

void GameSession::AddRecorder(SessionRecorder* more) {
    if (more == nullptr) return;
    more->Begin(seed);
    moreRecorders.push_back(more);
}

void GameSession::RemoveRecorder(SessionRecorder* gone) {
    // Erases every entry equal to the pointer, so a recorder added twice is gone after one call.
    std::erase(moreRecorders, gone);
}

void GameSession::Record(const SessionFeed& feed) {
    if (recorder) recorder->Add(feed);
    // A recorder must not add or remove recorders from inside Add: that would change the vector
    // under this loop.
    for (SessionRecorder* more : moreRecorders) more->Add(feed);
}

void GameSession::Feed(const SessionFeed& feed) {
    using Kind = SessionFeed::Kind;
    // A repeat of 0 still makes one call, and 3 makes three. Each call goes through the public
    // method, so a session with a recorder records its replayed feeds again, one by one.
    for (std::uint32_t i = 0; i < std::max<std::uint32_t>(feed.repeat, 1); ++i) {
        // A fresh copy for each pass, because Step and StepExactly take the snapshot by non-const
        // reference and a pass could leave it changed.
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
    // Recorded before Play can alter the snapshot, and with the uncut seconds, so a replay cuts
    // the same steps itself.
    Record(Feeding(SessionFeed::Kind::Step, realSeconds, &input));
    return Play(FrameSteps::For(realSeconds), input);
}

int GameSession::StepExactly(float seconds, InputSnapshot& input) {
    Record(Feeding(SessionFeed::Kind::StepExactly, seconds, &input));
    // Not cut or capped: 0.5 s stays one step of 0.5 s. A negative time becomes 0.
    return Play(FrameSteps::Plan{1, std::max(seconds, 0.0f)}, input);
}

int GameSession::Play(FrameSteps::Plan plan, InputSnapshot& input) {
    if (away) return 0;
    int taken = 0;
    // Each step on its own: a press that pauses the game in the first step
    // holds the world for the rest of the frame.
    FrameSteps::Play(plan, input, [this, &taken](float seconds, const InputSnapshot& stepInput) {
        // Read before the step, so the step whose press pauses the game still counts and still
        // moves the effects. With three steps and a pause in the first, taken ends at 1 and the
        // other two reach only the UI root.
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
    if (UIRoot* root = game.uiRoot.Get()) root->ProcessInput(input, seconds);
}

// Announces only a real change: losing focus while the game is already paused leaves Paused() true
// and invokes nothing. pausedBefore is updated before the event, so a listener that calls Pause or
// Resume is compared with the new state.
void GameSession::NotePauseChange() {
    if (Paused() == pausedBefore) return;
    pausedBefore = Paused();
    // The world is held, and the music with it drops back.
    AudioOutput::Music().SetHeld(pausedBefore);
    pauseChanged.Invoke();
}

bool GameSession::LetGo(const InputSnapshot& released) {
    Record(Feeding(SessionFeed::Kind::LetGo, 0.0f, &released));
    return ReleaseAll(released);
}

// The zero-length step is not added to stepsTaken, and the effects are not stepped with it.
bool GameSession::ReleaseAll(const InputSnapshot& released) {
    if (stepsTaken == 0) return false;
    scene.SetInput(released);
    scene.Step(0.0f);
    return true;
}

void GameSession::Pause(PauseReason why, const InputSnapshot& released) {
    Record(Feeding(SessionFeed::Kind::Pause, 0.0f, &released, why));
    // Must come before either pause takes hold, while the scene still counts as running. If the
    // session is already paused, no second release is made.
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

// Each reason clears only its own half. After focus was lost during a run, Resume(FocusLost) drops
// away but the game stays paused, so Paused() remains true until Resume(Asked) or the panel ends
// it.
void GameSession::Resume(PauseReason why) {
    Record(Feeding(SessionFeed::Kind::Resume, 0.0f, nullptr, why));
    if (why == PauseReason::FocusLost) {
        away = false;
        // The player was away the while: what came up then has long settled.
        if (UIRoot* root = game.uiRoot.Get()) root->SettleScreens();
    } else if (GameManager* manager = game.gameManager.Get()) {
        manager->Resume();
    }
    NotePauseChange();
}

void GameSession::SetRenderer(std::unique_ptr<FrameRenderer> fresh) {
    renderer = std::move(fresh);
    // The repaint check remembers what the old renderer drew; without this an unchanged picture
    // would never reach the new one.
    repaint.Invalidate();
}

void GameSession::ContextLost() {
    repaint.Invalidate();
    if (renderer == nullptr) return;
    // Abandon has to precede the reset, so the destructor does not try to free objects that went
    // with the context.
    renderer->Abandon();
    renderer.reset();
}

void GameSession::ContextRestored(std::unique_ptr<FrameRenderer> fresh) {
    // A renderer still held here belongs to the old context, so it is abandoned first rather than
    // destroyed normally by the assignment. After an earlier ContextLost this finds none.
    ContextLost();
    renderer = std::move(fresh);
}

void GameSession::SetSafeArea(const ScreenInsets& insets) {
    SessionFeed feed = Feeding(SessionFeed::Kind::SafeArea, 0.0f, nullptr);
    feed.insets = insets;
    Record(feed);
    if (UIRoot* root = game.uiRoot.Get()) root->safeArea = insets;
}

void GameSession::SetPixelRatio(float pixelsPerPoint) {
    if (UIRoot* root = game.uiRoot.Get()) root->pixelsPerPoint = pixelsPerPoint;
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
    // With no renderer the check is not consulted, and neither drawn, unchanged nor stillFrames
    // moves, so such a session does not come to rest by building frames.
    const bool draw = renderer != nullptr && repaint.NeedsDrawing(frame.List(), width, height);
    if (draw) {
        renderer->Render(frame.List(), width, height);
        ++stats.drawn;
        stillFrames = 0;
    } else if (renderer != nullptr) {
        ++stats.unchanged;
        // Capped at RestAfterFrames, which is all Resting() needs: 29 becomes 30, and 30 stays 30
        // however long the screen is still.
        stillFrames = std::min(stillFrames + 1, RestAfterFrames);
    }
    double ms = MillisecondsSince(start);
    if (stats.frames == 0) {
        stats.firstBuildMs = buildMs;
        // Whatever followed the build, repaint check included: 9 ms in all with 4 ms of building
        // gives 5.
        stats.firstSubmitMs = ms - buildMs;
    }
    ++stats.frames;
    stats.totalMs += ms;
    stats.maxMs = std::max(stats.maxMs, ms);
    if (draw) stats.maxDrawCalls = std::max(stats.maxDrawCalls, renderer->LastDrawCalls());
    return draw;
}
