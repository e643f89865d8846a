#pragma once
// One game as a host drives it: the scene, the composed game (ComposeGame),
// the frame it draws and, when there is a screen, the renderer. It is the only
// way into a running game: the desktop window and the web page each own one
// session and only translate their device's events for it; the headless host
// (tests, the simulator, the benchmarks) steps one at a fixed rate, with no
// renderer, and still builds every frame's draw list.
//
// Recording: everything a session is fed (steps with their input, let-go,
// pause, resume, safe area) can go to a SessionRecorder, and a fresh session
// made with the same seed and fed the same feeds plays the same game.
//
//   GameSession session(clips, fonts, seed);
//   session.SetRenderer(std::make_unique<GlRenderer>(...));
//   each frame:  session.Step(realSeconds, snapshot);  session.Render(w, h);
//   focus lost:  session.Pause(PauseReason::FocusLost, releasedSnapshot);
//   back again:  session.Resume(PauseReason::FocusLost);
//
// Stepping: the real time since the last frame goes through FrameSteps, so a
// long frame is capped at 1/3 s and cut into steps of at most 1/30 s, the
// frame's presses and releases in the first step only. Nothing steps while the
// session is paused.
//
// Pausing: the session is paused while either reason holds: the player went
// away (FocusLost: the window lost focus or was hidden, the tab went to the
// background) or the game is paused (Asked: the player paused a run, by the
// pause button, Escape, P or Start, or the run paused itself when he went
// away). While away nothing steps at all. While only the game is paused the
// world is held (the scene is not stepped) and the frame's input goes to the
// UI root alone, which works the pause panel and the settings; the panel is
// one of the game's screens, drawn with the rest. Going away during a run
// pauses the run too, so coming back (Resume(FocusLost)) finds the panel
// waiting for "Resume"; on the title, the draft or the end panel nothing is
// running and the game goes on as soon as the player is back. Going from
// running to paused lets go of every held input in one zero-length step (the
// joystick sees its finger end, the hero stops) without moving anything.
//
// Drawing: a frame that would put the same picture on the screen as the last
// one drawn (RepaintCheck: same draw list, camera, textures; no animation
// moved; what an opaque panel hides is not in the list) is built but not
// handed to the renderer, and Render says so; the host then presents nothing
// new. RequestRedraw() makes the next frame draw anyway. Once RestAfterFrames
// frames in a row were not drawn the screen is still and Resting() says so:
// the host then steps and builds only every RestIntervalMs, waking at once for
// the player's input, and goes back to every refresh as soon as a frame
// differs (anything that moves where it is seen draws every frame).
//
// Context: a lost GL context takes the renderer's objects with it
// (ContextLost); a restored one gets a fresh renderer (ContextRestored), which
// uploads every texture again.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/compose/GameComposition.h"
#include "platform/compose/SessionRecord.h"
#include "platform/core/Event.h"
#include "platform/core/Scene.h"
#include "platform/render/SceneFrame.h"
#include "platform/input/FrameSteps.h"
#include "platform/core/InputSnapshot.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/RepaintCheck.h"
#include "platform/ui/ScreenRect.h"

class FontLibrary;
class GameEffects;

class GameSession {
public:
    // What the renderer did, for the desktop's --stats and the web debug hook.
    struct RenderStats {
        std::int64_t frames = 0;      // frames built
        double firstBuildMs = 0.0;    // the first frame's draw list
        double firstSubmitMs = 0.0;   // the first frame's renderer call
        double totalMs = 0.0;         // build + submit, every frame
        double maxMs = 0.0;           // the slowest frame's build + submit
        int maxDrawCalls = 0;
        std::int64_t drawn = 0;       // frames handed to the renderer
        std::int64_t unchanged = 0;   // frames not drawn: the screen already shows them
    };

    // Composes the game into a fresh scene. `fonts` draws world text
    // (FontLibrary::Default() when null). Every random source is seeded from
    // `seed` first (from entropy when none is given), so a session made with
    // the same seed and fed the same feeds plays the same game.
    explicit GameSession(const SoundClips& clips = {}, std::shared_ptr<FontLibrary> fonts = nullptr,
                         std::optional<std::uint64_t> seed = std::nullopt);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The screen's edges the UI keeps clear of (a phone's notch and rounded
    // corners), in pixels; the world still fills the whole screen.
    void SetSafeArea(const ScreenInsets& insets);
    // Screen pixels per point (the page's device pixel ratio, a high-DPI
    // window's drawable-to-window ratio): what "Text: Auto" and the thumb
    // sized targets measure by. 1 until a host says otherwise.
    void SetPixelRatio(float pixelsPerPoint);
    // A run is being played: a room or its draft, not paused (the web page
    // keeps the screen awake meanwhile).
    bool RunInPlay() const;

    // Sound clips made after the game was composed (see GiveClips).
    void SetClips(const SoundClips& clips) { GiveClips(game, clips); }

    Scene& GetScene() { return scene; }
    const Scene& GetScene() const { return scene; }
    const ComposedGame& Game() const { return game; }

    std::uint64_t Seed() const { return seed; }
    // Every feed from now on goes to `recorder` too (null: to none); it is
    // told the seed first. The recorder must outlive its attachment.
    void SetRecorder(SessionRecorder* recorder);
    // A recorder of its own for another part of the game (kept replays beside
    // the kept run): it sees every feed from now on, whatever SetRecorder does.
    void AddRecorder(SessionRecorder* recorder);
    void RemoveRecorder(SessionRecorder* recorder);
    // Does what a recorded feed says: the call it stands for, `repeat` times.
    void Feed(const SessionFeed& feed);

    // Real seconds since the last frame, cut into steps (see the top). Returns
    // the steps taken: 0 while paused.
    int Step(float realSeconds, InputSnapshot& input);
    // Exactly one step of `seconds` (scripted runs with a fixed step).
    int StepExactly(float seconds, InputSnapshot& input);
    // Every scene step taken so far.
    std::int64_t StepsTaken() const { return stepsTaken; }

    // One zero-length step with `released` (a snapshot in which nothing is
    // held), handing every release to the game without moving anything.
    // Before the first step there is nothing to let go of: false, no step.
    bool LetGo(const InputSnapshot& released);

    // Pauses for `why`; from running, first lets go with `released`. Asked
    // pauses only a run in play (GameManager::Pause).
    void Pause(PauseReason why, const InputSnapshot& released);
    // Ends the pause for `why`; the session runs again once no reason holds.
    void Resume(PauseReason why);
    bool Paused() const { return away || GamePaused(); }
    bool PausedFor(PauseReason why) const { return why == PauseReason::FocusLost ? away : GamePaused(); }
    // Invoked whenever Paused() changes (also when a press in the game pauses
    // or resumes it).
    Event& PauseChanged() { return pauseChanged; }

    // The renderer that draws each frame; null to build frames only.
    void SetRenderer(std::unique_ptr<FrameRenderer> fresh);
    FrameRenderer* Renderer() const { return renderer.get(); }
    // Hands the renderer over (to a replay's session, and back after it),
    // leaving this session building frames only.
    std::unique_ptr<FrameRenderer> TakeRenderer() {
        repaint.Invalidate();
        return std::move(renderer);
    }
    // The context went away with the renderer's objects: dropped unfreed.
    void ContextLost();
    // A new context and the renderer made on it (null if it could not start).
    void ContextRestored(std::unique_ptr<FrameRenderer> fresh);

    static constexpr int RestAfterFrames = 30;
    static constexpr int RestIntervalMs = 100;
    // The last RestAfterFrames frames built showed what the screen already did.
    bool Resting() const { return stillFrames >= RestAfterFrames; }

    // Builds the frame for a width × height pixel target (world and UI) and
    // draws it when there is a renderer and the picture differs from the one
    // on the screen. True when it was drawn.
    bool Render(int width, int height);
    // The screen may no longer show the last frame drawn (a window uncovered,
    // the back buffer about to be read): the next Render draws whatever it holds.
    void RequestRedraw() { repaint.Invalidate(); }
    const SceneFrame& Frame() const { return frame; }
    // The effects drawn over the scene (kill puffs, hurts, the boss's banner):
    // stepped with the world, kept outside the scene.
    GameEffects& Effects() { return *effects; }
    // The device asks for less motion (the page's prefers-reduced-motion):
    // "Motion" follows it until the player chooses.
    static void SetSystemReducedMotion(bool reduced);
    const RenderStats& Stats() const { return stats; }
    FontLibrary* Fonts() const { return fonts.get(); }

    // The stored progress changed under the game (another tab or window
    // saved): the title's record line, if it is showing, is read again.
    void StoredProgressChanged();
    // The hero takes a fatal blow, as if an enemy had dealt it: a run in play
    // ends lost and banks its coins. For end-to-end tests of what a finished
    // run saves (the web page's debug hook); nothing in the game calls it.
    void DebugEndRun();
    // End-to-end tests: `coins` banked into the lifetime total and saved, as a
    // finished run banks them (two tabs banking in the same instant).
    void DebugBankCoins(int coins);

    // The game's state as one JSON object, for end-to-end tests and the web
    // page's debug hook (written in DebugView.cpp): "state", "room",
    // "bestRoom", "coinsTotal", "runCoins", "notice" (the line saying progress
    // is not being kept, or ""), "record" (the title's record line), "hero"
    // ({x, y} or null), "heroHp", "enemies" (the living ones' {x, y}),
    // "joystickActive", "paused", "away", "masterGain", "uiScale" (UI pixels
    // per unit, as last laid out), "motion" ("Full" or "Reduced") and
    // "outlines" (the two settings, as the effects read them), "drawCalls", "ui" (the UI root's rectangle
    // inside the safe area), "hud" (the box round the HUD's visible graphics,
    // or null) and "buttons" (every visible button: its object's name, its
    // label, centre and size in pixels from the bottom-left, and whether a
    // press at its centre would reach it).
    std::string DebugJson() const;

private:
    int Play(FrameSteps::Plan plan, InputSnapshot& input);
    // One scene step, or, while the game is paused, the UI root alone working
    // the pause and settings screens with the step's input.
    void StepGame(float seconds, const InputSnapshot& input);
    // The world is held while the game is paused (the player asked, or left
    // during a run).
    bool WorldHeld() const;
    bool GamePaused() const { return WorldHeld(); }
    void NotePauseChange();
    // LetGo without being recorded (a part of Pause).
    bool ReleaseAll(const InputSnapshot& released);

    std::shared_ptr<FontLibrary> fonts;
    std::unique_ptr<FrameRenderer> renderer;
    SceneFrame frame;
    RepaintCheck repaint;
    // The scene goes before the renderer and the frame: its behaviours may
    // hold textures the renderer made names for.
    Scene scene;
    ComposedGame game;
    std::unique_ptr<GameEffects> effects;
    Event pauseChanged;
    std::uint64_t seed = 0;
    SessionRecorder* recorder = nullptr;
    std::vector<SessionRecorder*> moreRecorders;
    void Record(const SessionFeed& feed);
    bool away = false;
    bool pausedBefore = false;  // Paused() as last announced
    std::int64_t stepsTaken = 0;
    int stillFrames = 0;  // frames built in a row that were not drawn
    RenderStats stats;
};
