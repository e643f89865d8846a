// The game session every host drives, run headless (no GL): frames cut into
// steps, the let-go on pause, the pause reasons (away, and the game's own
// pause, which holds the world), frames built without a renderer, a renderer swapped when the context comes back, and the debug
// state as valid JSON.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/GameManager.h"
#include "Scripts/Joystick.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MetaSave.h"
#include "platform/compose/GameSession.h"
#include "platform/compose/ScreenHold.h"
#include "platform/core/Json.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Preferences.h"
#include "platform/storage/SharedPreferences.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Text.h"
#include "support/RefusingStore.h"

namespace {

// A strict JSON reader that only says whether `text` is one valid value.
class JsonChecker {
public:
    static bool Valid(const std::string& text) {
        JsonChecker c{text};
        c.Space();
        if (!c.Value()) return false;
        c.Space();
        return c.at == text.size();
    }

private:
    explicit JsonChecker(const std::string& t) : s(t) {}
    bool Value() {
        if (at >= s.size()) return false;
        char c = s[at];
        if (c == '{') return Object();
        if (c == '[') return Array();
        if (c == '"') return String();
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return Number();
        return Word("true") || Word("false") || Word("null");
    }
    bool Object() {
        ++at;
        Space();
        if (Eat('}')) return true;
        do {
            Space();
            if (!String()) return false;
            Space();
            if (!Eat(':')) return false;
            Space();
            if (!Value()) return false;
            Space();
        } while (Eat(','));
        return Eat('}');
    }
    bool Array() {
        ++at;
        Space();
        if (Eat(']')) return true;
        do {
            Space();
            if (!Value()) return false;
            Space();
        } while (Eat(','));
        return Eat(']');
    }
    bool String() {
        if (!Eat('"')) return false;
        while (at < s.size() && s[at] != '"') {
            if (static_cast<unsigned char>(s[at]) < 0x20) return false;
            if (s[at] == '\\') {
                ++at;
                if (at >= s.size()) return false;
                if (s[at] == 'u') {
                    for (int i = 1; i <= 4; ++i)
                        if (at + i >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[at + i]))) return false;
                    at += 4;
                } else if (std::string("\"\\/bfnrt").find(s[at]) == std::string::npos) {
                    return false;
                }
            }
            ++at;
        }
        return Eat('"');
    }
    bool Number() {
        std::size_t start = at;
        Eat('-');
        if (!Digits()) return false;
        if (s[start] == '-' ? s[start + 1] == '0' && at - start > 2 : s[start] == '0' && at - start > 1) return false;
        if (Eat('.') && !Digits()) return false;
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
            ++at;
            if (!Eat('+')) Eat('-');
            if (!Digits()) return false;
        }
        return true;
    }
    bool Digits() {
        std::size_t start = at;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
        return at > start;
    }
    bool Word(const char* w) {
        std::string word(w);
        if (s.compare(at, word.size(), word) != 0) return false;
        at += word.size();
        return true;
    }
    bool Eat(char c) {
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    void Space() {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    }
    const std::string& s;
    std::size_t at = 0;
};

// Stands in for the GL renderer: counts what it is asked to do.
class CountingRenderer final : public FrameRenderer {
public:
    struct Tally {
        int renders = 0;
        int abandoned = 0;
        int destroyed = 0;
        std::size_t lastQuads = 0;
        int lastWidth = 0, lastHeight = 0;
    };
    CountingRenderer(Tally& t, int calls) : tally(t), drawCalls(calls) {}
    ~CountingRenderer() override { ++tally.destroyed; }
    void Render(DrawList& list, int width, int height) override {
        ++tally.renders;
        tally.lastQuads = list.QuadCount();
        tally.lastWidth = width;
        tally.lastHeight = height;
    }
    int LastDrawCalls() const override { return tally.renders > 0 ? drawCalls : 0; }
    std::vector<std::uint8_t> ReadPixels(int width, int height) const override {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(width * height) * 4u, 0);
    }
    void Abandon() override { ++tally.abandoned; }

private:
    Tally& tally;
    int drawCalls;
};

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameStatics();
        Preferences::SetCurrent(&store);
        session = std::make_unique<GameSession>(SoundClips{}, FontLibrary::BuiltIn(), 1);
    }
    void TearDown() override {
        session.reset();
        Preferences::SetCurrent(nullptr);
        ResetGameStatics();
    }

    double Time() const { return session->GetScene().GetClock().TimeDouble(); }
    std::uint64_t Frames() const { return session->GetScene().GetClock().FrameCount(); }

    // A finger down in the left strip, where the on-screen stick takes it.
    static InputSnapshot FingerDown() {
        InputSnapshot in;
        in.touches.push_back(Touch{3, TouchPhase::Began, Vec2{200.0f, 200.0f}});
        return in;
    }
    static InputSnapshot FingerHeld() {
        InputSnapshot in;
        in.touches.push_back(Touch{3, TouchPhase::Stationary, Vec2{230.0f, 200.0f}});
        return in;
    }
    // What a host's input gives once it let go of everything.
    static InputSnapshot Released() {
        InputSnapshot in;
        in.touches.push_back(Touch{3, TouchPhase::Canceled, Vec2{230.0f, 200.0f}});
        return in;
    }

    MemoryPreferences store;
    // What the renderers count outlives every session (a renderer counts its
    // own end when the session goes, in TearDown).
    std::list<CountingRenderer::Tally> tallies;
    std::unique_ptr<GameSession> session;
};

}  // namespace

TEST_F(Session, RealFrameTimeIsCappedAndCutIntoShortSteps) {
    struct Case {
        float elapsed;
        int steps;
        double gameSeconds;
    };
    const Case cases[] = {
        {1.0f / 60.0f, 1, 1.0 / 60.0},
        {0.1f, 3, 0.1},
        {1.0f / 3.0f, 10, 1.0 / 3.0},
        {5.0f, 10, 1.0 / 3.0},  // a stalled window: capped
        {-1.0f, 1, 0.0},        // a clock that went backwards: drawn, nothing moves
        {std::numeric_limits<float>::quiet_NaN(), 1, 0.0},
    };
    std::int64_t total = 0;
    for (const Case& c : cases) {
        double before = Time();
        InputSnapshot in;
        EXPECT_EQ(session->Step(c.elapsed, in), c.steps) << c.elapsed;
        total += c.steps;
        EXPECT_NEAR(Time() - before, c.gameSeconds, 1e-5) << c.elapsed;
    }
    EXPECT_EQ(session->StepsTaken(), total);
    EXPECT_EQ(Frames(), static_cast<std::uint64_t>(total));

    // A scripted run steps exactly what it asks, in one step.
    InputSnapshot in;
    double before = Time();
    EXPECT_EQ(session->StepExactly(0.25f, in), 1);
    EXPECT_NEAR(Time() - before, 0.25, 1e-6);
    EXPECT_EQ(Frames(), static_cast<std::uint64_t>(total) + 1u);
}

TEST_F(Session, PressesReachOnlyTheFirstStepOfALongFrame) {
    InputSnapshot idle;
    session->Step(1.0f / 60.0f, idle);  // lays the UI out
    InputSnapshot in = FingerDown();
    ASSERT_EQ(session->Step(0.25f, in), 8);
    const Joystick* stick = session->Game().joystick.Get();
    ASSERT_NE(stick, nullptr);
    EXPECT_TRUE(stick->IsActive()) << "the finger that began in the first step is still held in the later ones";
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Stationary) << "later steps saw the finger held, not beginning again";
}

TEST_F(Session, PausingLetsGoOfHeldInputInOneStepOfZeroLength) {
    InputSnapshot idle;
    session->Step(1.0f / 60.0f, idle);
    session->Game().gameManager->StartRun();
    InputSnapshot down = FingerDown();
    session->Step(1.0f / 60.0f, down);
    InputSnapshot held = FingerHeld();
    session->Step(1.0f / 60.0f, held);
    const Joystick* stick = session->Game().joystick.Get();
    ASSERT_TRUE(stick->IsActive());

    int changes = 0;
    session->PauseChanged().Add([&] { ++changes; });
    double time = Time();
    std::uint64_t frames = Frames();
    session->Pause(PauseReason::FocusLost, Released());
    EXPECT_TRUE(session->Paused());
    EXPECT_TRUE(session->PausedFor(PauseReason::FocusLost));
    EXPECT_TRUE(session->PausedFor(PauseReason::Asked)) << "leaving during a run pauses the run";
    EXPECT_TRUE(session->Game().gameManager->PausedAway());
    EXPECT_FALSE(stick->IsActive()) << "the stick let go of its finger";
    EXPECT_EQ(Frames(), frames + 1) << "one step";
    EXPECT_DOUBLE_EQ(Time(), time) << "of zero length";
    EXPECT_EQ(changes, 1);

    // Away: real time passes, the game does not.
    InputSnapshot again = FingerDown();
    EXPECT_EQ(session->Step(0.2f, again), 0);
    EXPECT_EQ(Frames(), frames + 1);
    EXPECT_FALSE(stick->IsActive());

    // A second reason while paused: no second let-go, no second change.
    session->Pause(PauseReason::Asked, Released());
    EXPECT_EQ(Frames(), frames + 1);
    EXPECT_EQ(changes, 1);
    // Coming back to the window does not end the run's pause: its panel waits.
    session->Resume(PauseReason::FocusLost);
    EXPECT_TRUE(session->Paused());
    EXPECT_EQ(changes, 1);
    InputSnapshot tapElsewhere = FingerDown();
    EXPECT_EQ(session->Step(1.0f / 60.0f, tapElsewhere), 0) << "the world is held";
    EXPECT_EQ(Frames(), frames + 1);
    EXPECT_FALSE(stick->IsActive()) << "a touch while paused reaches only the panel";
    session->Resume(PauseReason::Asked);
    EXPECT_FALSE(session->Paused());
    EXPECT_EQ(changes, 2);
    session->Resume(PauseReason::Asked);  // resuming what is not paused changes nothing
    EXPECT_EQ(changes, 2);

    InputSnapshot next;
    EXPECT_EQ(session->Step(1.0f / 60.0f, next), 1);
    EXPECT_GT(Time(), time);

    // Escape in play pauses from inside a step: the rest of a long frame is
    // held, and the change is told.
    InputSnapshot escape;
    escape.navigation.back = true;
    const double before = Time();
    EXPECT_EQ(session->Step(0.2f, escape), 1) << "the first step ran, then the world was held";
    EXPECT_TRUE(session->PausedFor(PauseReason::Asked));
    EXPECT_FALSE(session->PausedFor(PauseReason::FocusLost));
    EXPECT_EQ(changes, 3);
    EXPECT_LT(Time() - before, 0.05);
}

TEST_F(Session, OffTheRunAwayPausesOnlyWhileThePlayerIsAway) {
    InputSnapshot idle;
    session->Step(1.0f / 60.0f, idle);
    ASSERT_EQ(session->Game().gameManager->State(), GameState::Menu);
    session->Pause(PauseReason::FocusLost, Released());
    EXPECT_TRUE(session->Paused());
    EXPECT_FALSE(session->PausedFor(PauseReason::Asked)) << "nothing runs on the title";
    EXPECT_EQ(session->Step(1.0f / 60.0f, idle), 0);
    session->Resume(PauseReason::FocusLost);
    EXPECT_FALSE(session->Paused()) << "back: the title goes on at once";
    EXPECT_EQ(session->Step(1.0f / 60.0f, idle), 1);
    session->Pause(PauseReason::Asked, Released());
    EXPECT_FALSE(session->Paused()) << "the title cannot be paused";
}

TEST_F(Session, NothingIsLetGoBeforeTheFirstStep) {
    EXPECT_FALSE(session->LetGo(Released()));
    session->Pause(PauseReason::FocusLost, Released());
    EXPECT_TRUE(session->Paused());
    EXPECT_EQ(Frames(), 0u) << "a window that loses focus before its first frame steps nothing";
    session->Resume(PauseReason::FocusLost);
    InputSnapshot in;
    EXPECT_EQ(session->Step(1.0f / 60.0f, in), 1);
    EXPECT_TRUE(session->LetGo(Released()));
    EXPECT_EQ(Frames(), 2u);
}

TEST_F(Session, FramesAreBuiltWithoutARendererAndShowThePausePanelWhilePaused) {
    InputSnapshot in;
    session->Step(1.0f / 60.0f, in);
    ASSERT_EQ(session->Renderer(), nullptr);
    session->Render(1280, 720);
    const DrawList& running = session->Frame().List();
    EXPECT_EQ(running.TargetWidth(), 1280);
    EXPECT_EQ(running.TargetHeight(), 720);
    std::size_t runningQuads = running.QuadCount();
    EXPECT_GT(runningQuads, 10u) << "the arena and the title screen";

    // Away from the title: the same picture, nothing laid over it.
    session->Pause(PauseReason::FocusLost, Released());
    session->Render(1280, 720);
    EXPECT_EQ(session->Frame().List().QuadCount(), runningQuads);
    session->Resume(PauseReason::FocusLost);

    // A paused run: the pause panel over the frozen arena, gone on resume.
    session->Game().gameManager->StartRun();
    session->Step(1.0f / 60.0f, in);
    session->Render(1280, 720);
    std::size_t playingQuads = session->Frame().List().QuadCount();
    session->Pause(PauseReason::Asked, Released());
    session->Render(1280, 720);
    EXPECT_GT(session->Frame().List().QuadCount(), playingQuads + 20) << "a dimmer, a box, a title, three buttons";
    session->Resume(PauseReason::Asked);
    session->Render(1280, 720);
    EXPECT_EQ(session->Frame().List().QuadCount(), playingQuads);

    EXPECT_EQ(session->Stats().frames, 5);
    EXPECT_EQ(session->Stats().maxDrawCalls, 0) << "nothing was drawn";
    session->ContextLost();  // no renderer: nothing to lose
    session->Render(1, 1);   // a degenerate window still builds a frame
    EXPECT_EQ(session->Stats().frames, 6);
}

TEST_F(Session, ALostContextAbandonsTheRendererAndARestoredOneDrawsWithTheNew) {
    CountingRenderer::Tally first, second;
    session->SetRenderer(std::make_unique<CountingRenderer>(first, 5));
    InputSnapshot in;
    session->Step(1.0f / 60.0f, in);
    session->Render(844, 390);
    EXPECT_EQ(first.renders, 1);
    EXPECT_EQ(first.lastWidth, 844);
    EXPECT_EQ(first.lastHeight, 390);
    EXPECT_EQ(first.lastQuads, session->Frame().List().QuadCount());
    EXPECT_EQ(session->Stats().maxDrawCalls, 5);

    session->ContextLost();
    EXPECT_EQ(first.abandoned, 1) << "its names died with the context: forgotten, not deleted";
    EXPECT_EQ(first.destroyed, 1);
    EXPECT_EQ(session->Renderer(), nullptr);
    session->Render(844, 390);  // drawn nowhere, still built
    EXPECT_EQ(first.renders, 1);

    session->ContextRestored(std::make_unique<CountingRenderer>(second, 7));
    session->Render(844, 390);
    EXPECT_EQ(second.renders, 1);
    EXPECT_EQ(session->Stats().maxDrawCalls, 7);
    EXPECT_NE(session->DebugJson().find("\"drawCalls\":7"), std::string::npos);

    // Restored again without a loss seen first: the old one is still abandoned.
    CountingRenderer::Tally third;
    session->ContextRestored(std::make_unique<CountingRenderer>(third, 1));
    EXPECT_EQ(second.abandoned, 1);
    EXPECT_EQ(second.destroyed, 1);
    session.reset();
    EXPECT_EQ(third.abandoned, 0) << "a renderer whose context is alive is destroyed normally";
    EXPECT_EQ(third.destroyed, 1);
}

// A frame that would show what the screen already shows is built but not drawn;
// anything that changes the picture, or may have spoilt it, draws again. A
// room in play moves every frame, so it draws every frame.
TEST_F(Session, AStillScreenIsDrawnOnceAndAChangedOneDrawnAgain) {
    CountingRenderer::Tally& tally = tallies.emplace_back();
    session->SetRenderer(std::make_unique<CountingRenderer>(tally, 3));
    InputSnapshot in;
    session->Step(1.0f / 60.0f, in);
    EXPECT_TRUE(session->Render(1280, 720));
    EXPECT_FALSE(session->Render(1280, 720)) << "nothing stepped: the same picture";
    EXPECT_EQ(tally.renders, 1);

    // The title settles (the camera eases in) and then stays still.
    for (int i = 0; i < 600; ++i) {
        session->Step(1.0f / 60.0f, in);
        session->Render(1280, 720);
    }
    const int settled = tally.renders;
    EXPECT_GT(settled, 1) << "the camera's easing in was drawn";
    for (int i = 0; i < 120; ++i) {
        session->Step(1.0f / 60.0f, in);
        EXPECT_FALSE(session->Render(1280, 720)) << "still title, frame " << i;
    }
    EXPECT_EQ(tally.renders, settled);
    EXPECT_EQ(session->Stats().drawn, settled);
    EXPECT_EQ(session->Stats().drawn + session->Stats().unchanged, session->Stats().frames);
    EXPECT_GE(session->Stats().unchanged, 121);

    // What changes the picture, or may have spoilt the one on the screen.
    EXPECT_TRUE(session->Render(1920, 1080)) << "another window size";
    session->RequestRedraw();
    EXPECT_TRUE(session->Render(1920, 1080)) << "asked for (a window uncovered, a screenshot)";
    EXPECT_FALSE(session->Render(1920, 1080));
    CountingRenderer::Tally fresh;
    session->ContextRestored(std::make_unique<CountingRenderer>(fresh, 3));
    EXPECT_TRUE(session->Render(1920, 1080)) << "a new context has nothing on its screen";
    EXPECT_EQ(fresh.renders, 1);

    // A room in play: once its first wave is out (before that nothing moves:
    // the hero waits at the spawn point), every frame is a new picture.
    session->Game().gameManager->StartRun();
    for (int i = 0; i < 60; ++i) {
        session->Step(1.0f / 60.0f, in);
        session->Render(1920, 1080);
    }
    ASSERT_EQ(session->Game().gameManager->State(), GameState::Playing);
    for (int i = 0; i < 180; ++i) {
        session->Step(1.0f / 60.0f, in);
        EXPECT_TRUE(session->Render(1920, 1080)) << "room 1, frame " << i;
    }
    // Paused, the room holds still under its panel: drawn once, then not again.
    session->Pause(PauseReason::FocusLost, Released());
    ASSERT_TRUE(session->Paused());
    EXPECT_TRUE(session->Render(1920, 1080)) << "the pause panel";
    for (int i = 0; i < 30; ++i) {
        session->Step(1.0f / 60.0f, in);
        EXPECT_FALSE(session->Render(1920, 1080)) << "paused, frame " << i;
    }
}

// Every still screen, once it has settled, puts nothing new on the screen:
// no frame is drawn again and the session says it rests. That holds on the
// end panel too while petals orbit the fallen hero or the second sprout
// stands beside him, hidden under the opaque panel.
TEST_F(Session, EveryStillScreenSettlesAndRests) {
    for (const char* screen : {"title", "settings", "pause", "quit", "draft", "end", "end-petals", "end-sprout"}) {
        SCOPED_TRACE(screen);
        TearDown();
        SetUp();
        CountingRenderer::Tally& tally = tallies.emplace_back();
        session->SetRenderer(std::make_unique<CountingRenderer>(tally, 3));
        ASSERT_TRUE(ScreenHold::Known(screen));
        ScreenHold hold(screen);
        InputSnapshot in;
        in.screenWidth = 1280;
        in.screenHeight = 720;
        for (int i = 0; i < 60 * 30 && !hold.Reached(); ++i) {
            hold.Drive(*session);
            session->Step(1.0f / 60.0f, in);
            session->Render(1280, 720);
        }
        ASSERT_TRUE(hold.Reached());
        // The camera eases in for about three seconds, the cards rise, the
        // damage numbers fade.
        for (int i = 0; i < 60 * 5; ++i) {
            session->Step(1.0f / 60.0f, in);
            session->Render(1280, 720);
        }
        const int drawn = tally.renders;
        for (int i = 0; i < 120; ++i) {
            session->Step(1.0f / 60.0f, in);
            EXPECT_FALSE(session->Render(1280, 720)) << "frame " << i;
        }
        EXPECT_EQ(tally.renders, drawn);
        EXPECT_TRUE(session->Resting());
        if (std::string_view(screen) == "end-petals") {
            int petals = 0;
            for (const SceneObject* o : session->GetScene().Objects()) petals += o->Name() == "OrbitPetal";
            EXPECT_EQ(petals, 3) << "the petals are there, turning under the panel";
        }
        // A frame that differs ends the rest at once.
        session->RequestRedraw();
        EXPECT_TRUE(session->Render(1280, 720));
        EXPECT_FALSE(session->Resting());
    }
    EXPECT_FALSE(ScreenHold::Known("nowhere"));
}

// While a room is played every frame differs, so the session never rests.
TEST_F(Session, ARoomInPlayNeverRests) {
    CountingRenderer::Tally& tally = tallies.emplace_back();
    session->SetRenderer(std::make_unique<CountingRenderer>(tally, 3));
    InputSnapshot in;
    session->Step(1.0f / 60.0f, in);
    session->Game().gameManager->StartRun();
    for (int i = 0; i < 60 * 6; ++i) {
        session->Step(1.0f / 60.0f, in);
        session->Render(1280, 720);
        if (i > 60) ASSERT_FALSE(session->Resting()) << "frame " << i;
    }
}

TEST_F(Session, DebugStateIsValidJsonAndFollowsTheGame) {
    InputSnapshot in;
    session->Step(1.0f / 60.0f, in);
    std::string title = session->DebugJson();
    EXPECT_TRUE(JsonChecker::Valid(title)) << title;
    EXPECT_NE(title.find("\"state\":\"Menu\""), std::string::npos) << title;
    EXPECT_NE(title.find("\"paused\":false"), std::string::npos) << title;
    EXPECT_NE(title.find("\"label\":\"PLAY\""), std::string::npos) << title;
    EXPECT_NE(title.find("\"pressable\":true"), std::string::npos) << title;
    EXPECT_NE(title.find("\"hero\":{\"x\":"), std::string::npos) << title;

    session->Game().gameManager->StartRun();
    session->Step(1.0f / 60.0f, in);
    session->Pause(PauseReason::Asked, Released());
    std::string playing = session->DebugJson();
    EXPECT_TRUE(JsonChecker::Valid(playing)) << playing;
    EXPECT_NE(playing.find("\"state\":\"Playing\""), std::string::npos) << playing;
    EXPECT_NE(playing.find("\"room\":1"), std::string::npos) << playing;
    EXPECT_NE(playing.find("\"bestRoom\":1"), std::string::npos) << playing;
    EXPECT_NE(playing.find("\"paused\":true"), std::string::npos) << playing;
    EXPECT_EQ(playing.find("\"label\":\"PLAY\""), std::string::npos) << "the title is gone: " << playing;
}

TEST(GameStateNames, EveryStateHasItsName) {
    EXPECT_STREQ(ToString(GameState::Menu), "Menu");
    EXPECT_STREQ(ToString(GameState::Playing), "Playing");
    EXPECT_STREQ(ToString(GameState::Draft), "Draft");
    EXPECT_STREQ(ToString(GameState::GameOver), "GameOver");
    EXPECT_STREQ(ToString(GameState::Win), "Win");
    EXPECT_STREQ(ToString(static_cast<GameState>(42)), "Unknown");
}

TEST(JsonWriting, StringsAreEscapedAndNumbersNeverNanOrInf) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case strings[] = {
        {"PLAY", "PLAY"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"a\\b", "a\\\\b"},
        {"two\nlines\r\tend", "two\\nlines\\r\\tend"},
        {std::string("nul\0bell\x07", 9), "nul\\u0000bell\\u0007"},
        {"\x1f", "\\u001f"},
        {"Pr\xc3\xbc" "fung \xe2\x98\x85", "Pr\xc3\xbc" "fung \xe2\x98\x85"},  // UTF-8 passes through
    };
    for (const Case& c : strings) {
        EXPECT_EQ(Json::Escape(c.in), c.out);
        EXPECT_TRUE(JsonChecker::Valid(Json::Quote(c.in))) << Json::Quote(c.in);
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Json::Number(0.6f), "0.600000024") << "enough digits to tell the float from 0.6";
    EXPECT_EQ(Json::Number(3), "3");
    EXPECT_EQ(Json::Number(-1.5e-7), "-1.5e-07");
    EXPECT_EQ(Json::Fixed(2.0 / 3.0, 4), "0.6667");
    EXPECT_EQ(Json::Fixed(-12.25, 1), "-12.2");
    for (double bad : {nan, -nan, inf, -inf}) {
        EXPECT_EQ(Json::Number(bad), "null");
        EXPECT_EQ(Json::Fixed(bad, 2), "null");
    }
    // Too large for a fixed form that means anything: still a valid number.
    std::string huge = Json::Fixed(1e300, 3);
    EXPECT_TRUE(JsonChecker::Valid(huge)) << huge;
    EXPECT_NEAR(std::stod(huge), 1e300, 1e292);
    for (double v : {0.0, -0.0, 1e-300, 123456.789, -4e38})
        EXPECT_TRUE(JsonChecker::Valid(Json::Number(v))) << Json::Number(v);
}

// Another copy's save reaches the title's record line; the debug hook's blow
// ends a run as a death does; the debug state carries the run's coins, the
// record line and the not-saved line.
TEST_F(Session, StoredProgressChangesReachTheTitleAndTheDebugState) {
    InputSnapshot in;
    session->Step(1.0f / 60.0f, in);
    const MainMenu* menu = session->Game().mainMenu.Get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->MetaText()->text, "Best room: 0    Lifetime coins: 0");
    store.SetInt(MetaSave::CoinsKey, 40);  // as another tab's save lands in the store
    EXPECT_EQ(menu->MetaText()->text, "Best room: 0    Lifetime coins: 0");
    session->StoredProgressChanged();
    EXPECT_EQ(menu->MetaText()->text, "Best room: 0    Lifetime coins: 40");
    std::string json = session->DebugJson();
    EXPECT_TRUE(JsonChecker::Valid(json)) << json;
    EXPECT_NE(json.find("\"record\":\"Best room: 0    Lifetime coins: 40\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"notice\":\"\""), std::string::npos) << json;

    session->Game().gameManager->StartRun();
    session->Step(1.0f / 60.0f, in);
    session->StoredProgressChanged();
    EXPECT_FALSE(menu->Panel()->ActiveSelf()) << "a run in play keeps the title hidden";
    session->DebugEndRun();
    EXPECT_EQ(session->Game().gameManager->State(), GameState::GameOver);
    json = session->DebugJson();
    EXPECT_NE(json.find("\"runCoins\":0"), std::string::npos) << json;
    session->DebugEndRun();  // a dead hero takes no second blow
    EXPECT_EQ(session->Game().gameManager->State(), GameState::GameOver);
}

TEST(SessionProgress, TheSessionDeclaresHowTheLifetimeNumbersMergeAndShowsTheNotice) {
    ResetGameStatics();
    // A store shared with another copy: the session tells it the rules before
    // the game writes anything.
    class Shared : public SharedPreferences {
    public:
        bool Save() override { return MemoryPreferences::Save(); }
    } shared;
    Preferences::SetCurrent(&shared);
    {
        GameSession session(SoundClips{}, FontLibrary::BuiltIn(), 1);
        shared.SetInt(MetaSave::CoinsKey, 10);
        shared.SetInt(MetaSave::BestRoomKey, 2);
        const PreferenceEntries merged = shared.MergedOnto({{std::string(MetaSave::CoinsKey), 100},
                                                            {std::string(MetaSave::BestRoomKey), 7}});
        EXPECT_EQ(merged.at(std::string(MetaSave::CoinsKey)), 110) << "coins add";
        EXPECT_EQ(merged.at(std::string(MetaSave::BestRoomKey)), 7) << "the best room is the larger";
    }
    RefusingStore refusing;
    refusing.off = PreferencesTrouble::Kind::CannotRead;
    Preferences::SetCurrent(&refusing);
    {
        GameSession session(SoundClips{}, FontLibrary::BuiltIn(), 1);
        InputSnapshot in;
        session.Step(1.0f / 60.0f, in);
        const std::string json = session.DebugJson();
        EXPECT_TRUE(JsonChecker::Valid(json)) << json;
        EXPECT_NE(json.find("\"notice\":\"Progress can't be read, so this session won't be saved\""),
                  std::string::npos)
            << json;
        EXPECT_NE(json.find("\\nProgress can't be read"), std::string::npos) << "on the title too: " << json;
    }
    Preferences::SetCurrent(nullptr);
    ResetGameStatics();
}
