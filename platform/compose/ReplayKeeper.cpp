#include "platform/compose/ReplayKeeper.h"

#include <cmath>

#include "Scripts/DailyGarden.h"
#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/HUD.h"
#include "Scripts/MainMenu.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/ReplayBar.h"
#include "Scripts/SoundCue.h"
#include "Scripts/SoundManager.h"
#include "Scripts/RunOffers.h"
#include "platform/audio/AudioOutput.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Terminal.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"

namespace {

// The clips the player's game sounds with now (the web page makes its own
// after the game was composed), so the replay sounds as the run did.
SoundClips ClipsOf(const ComposedGame& game, SoundClips clips) {
    SoundManager* sound = game.sound.Get();
    if (sound == nullptr) return clips;
    for (const SoundCueInfo& c : SoundCues)
        if (sound->ClipFor(c.cue) != nullptr) clips[c.cue] = sound->ClipFor(c.cue);
    return clips;
}

std::string ClockLine(double seconds) { return RunTime(static_cast<std::int64_t>(seconds * 1000.0)); }

// Not drawn, but where it was for a press (every graphic below `object`).
void Unseen(SceneObject& object) {
    for (const auto& b : object.Behaviours())
        if (auto* g = BehaviourAs<Graphic>(b.get())) g->color.a = 0.0f;
    for (SceneObject* child : object.Children()) Unseen(*child);
}

}  // namespace

ReplayKeeper::ReplayKeeper(HostActions given, SoundClips playedClips, std::shared_ptr<FontLibrary> fontLibrary)
    : actions(std::move(given)), clips(playedClips), fonts(std::move(fontLibrary)) {}

ReplayKeeper::~ReplayKeeper() {
    playback.reset();
    Detach();
}

void ReplayKeeper::Attach(GameSession& session) {
    Detach();
    live = &session;
    recorder = SessionRecorder();
    watch = RunWatch();
    pending = Pending::None;
    dailyDate = 0;
    lastRun.reset();
    // What moves a press: as it is when the session starts (a change during
    // the session is a press on the settings panel, and is in the record).
    largeText = GameSettings::LargeText();
    textAuto = GameSettings::Text() == TextSize::Auto;
    longStick = GameSettings::LongStick();
    session.AddRecorder(&recorder);
    const ComposedGame& game = session.Game();
    if (game.hud && game.mainMenu) {
        RunOffers* made = session.GetScene().CreateObject("RunOffers")->AddBehaviour<RunOffers>();
        // A press only notes what was asked: it comes in the middle of the
        // session's step, and what it asks for (another game beside this one,
        // or in its place) waits until the step is over (AfterStep).
        RunOffers::Actions offered;
        offered.watch = [this] { pending = Pending::Watch; };
        offered.lastMoments = [this] { pending = Pending::LastMoments; };
        offered.keepLabel = actions.keepLabel;
        if (actions.keep) offered.keep = [this] { pending = Pending::Keep; };
        if (actions.daily) offered.daily = [this] { pending = Pending::Daily; };
        made->Offer(*game.hud, *game.mainMenu, std::move(offered));
        offers = made;
    }
    // The bot's par is not played before the player sees the title: the
    // line shows what is kept now, and the par is played once the first
    // frame is up (AfterStep).
    parSteps = 0;
    parDue = actions.daily && actions.par;
    if (parDue) ShowDailyLine();
}

void ReplayKeeper::AttachDaily(GameSession& session, int date) {
    Attach(session);
    dailyDate = date;
    // One frame so every start step has run, then the run begins as the
    // record says a daily garden's does (after the first feed).
    InputSnapshot first;
    session.StepExactly(0.0f, first);
    watch.Observe(session, recorder.Feeds());
    if (GameManager* gm = session.Game().gameManager.Get()) gm->StartRun();
    watch.Observe(session, recorder.Feeds());
    RefreshDaily();
}

void ReplayKeeper::Detach() {
    if (live != nullptr) live->RemoveRecorder(&recorder);
    live = nullptr;
    offers.Reset();
}

void ReplayKeeper::StartDaily(std::unique_ptr<GameSession>& slot, std::uint64_t seed, int date,
                              const std::function<void(bool)>& replacing) {
    if (!slot) return;
    std::unique_ptr<FrameRenderer> renderer = slot->TakeRenderer();
    const SoundClips heard = ClipsOf(slot->Game(), clips);
    Detach();
    if (replacing) replacing(true);  // whoever holds the session lets go of it
    slot.reset();
    ResetGameStatics();  // a fresh session starts as a fresh launch would
    slot = std::make_unique<GameSession>(heard, fonts, seed);
    slot->SetRenderer(std::move(renderer));
    if (replacing) replacing(false);
    AttachDaily(*slot, date);
}

std::string ReplayKeeper::DailyLine() const {
    const RunOffers* o = offers.Get();
    const Text* line = o ? o->DailyLine() : nullptr;
    return line ? line->text : std::string();
}

void ReplayKeeper::RefreshDaily() {
    if (Watching() || !actions.daily || !actions.par) return;
    parDue = false;
    const int today = DailyGarden::Today();
    if (DailyGarden::BotRoom(today) == 0) {
        // Before the day's first look at the title: the bot plays the day's
        // garden beside the player's game.
        if (const std::optional<DailyPar> par = actions.par(DailyGarden::SeedFor(today)))
            DailyGarden::RecordBot(today, par->won ? DailyGarden::SavedGarden : par->room);
    }
    ShowDailyLine();
}

void ReplayKeeper::ShowDailyLine() {
    if (!actions.daily) return;
    if (RunOffers* o = offers.Get()) o->SetDailyLine(DailyGarden::TitleLine(DailyGarden::Today()));
}

void ReplayKeeper::AfterStep() {
    if (live == nullptr) return;
    // The first step is the first frame's; the par waits until it is shown.
    if (parDue && ++parSteps >= ParAfterSteps) RefreshDaily();
    watch.Observe(*live, recorder.Feeds());
    KeepEnded();
    const Pending asked = pending;
    pending = Pending::None;
    // A run put back by Continue did not start from this session's feeds
    // alone: it is checked before it is watched or kept, once.
    if (asked != Pending::None && asked != Pending::Daily && lastRun && !checked) {
        checked = true;
        replayable = VerifyRun(lastRun->Encode()).Verified();
    }
    if (asked != Pending::None && asked != Pending::Daily && !replayable) {
        if (RunOffers* o = offers.Get()) o->SetNotice("This run cannot be replayed: it was continued from a kept room");
        return;
    }
    switch (asked) {
        case Pending::None: break;
        case Pending::Watch: WatchLast(false); break;
        case Pending::LastMoments: WatchLast(true); break;
        case Pending::Keep:
            if (lastRun && actions.keep) {
                const std::string line = actions.keep(*lastRun, lastRun->Encode());
                if (RunOffers* o = offers.Get()) o->SetNotice(line);
            }
            break;
        case Pending::Daily:
            if (actions.daily) {
                const int today = DailyGarden::Today();
                actions.daily(DailyGarden::SeedFor(today), today);  // the host replaces the session
            }
            break;
    }
}

void ReplayKeeper::KeepEnded() {
    const std::optional<RunClaim>& ended = watch.JustEnded();
    if (!ended) return;
    RunRecord record;
    record.buildId = std::string(RunBuildId());
    // "Text: Auto" is kept as what it came to on the player's screen.
    const UIRoot* root = live ? live->Game().uiRoot.Get() : nullptr;
    record.largeText = largeText || (textAuto && root && root->LayoutFactor() > 1.0f);
    record.longStick = longStick;
    record.dailyDate = dailyDate;
    record.claim = *ended;
    record.feedsBefore = watch.FeedsBeforeRun();
    record.session = recorder.Bytes();
    lastRun = std::move(record);
    checked = false;
    if (dailyDate != 0) {
        DailyGarden::RecordRun(dailyDate, ended->won ? DailyGarden::SavedGarden : ended->room, ended->coins);
        if (RunOffers* o = offers.Get()) o->SetDailyLine(DailyGarden::TitleLine(dailyDate));
    }
    if (RunOffers* o = offers.Get()) {
        o->SetRunKept(true);
        o->SetNotice("");
        o->SetDailyTag(lastRun->Daily() ? "Daily garden of " + RunText::IsoDate(lastRun->dailyDate) : "");
    }
}

bool ReplayKeeper::WatchLast(bool moments) {
    if (!lastRun || Watching()) return false;
    std::string why;
    std::optional<LoadedRun> run = LoadRun(lastRun->Encode(), &why);
    if (!run) {
        Terminal::Say("the run just played cannot be replayed: " + why);
        return false;
    }
    fromOutside = false;
    return Play(std::move(*run), moments, "");
}

std::string ReplayKeeper::OpenShared(const std::vector<std::uint8_t>& envelope, bool fromLink) {
    std::string why;
    std::optional<LoadedRun> run = LoadRun(envelope, &why);
    VerifyResult verdict;
    if (run) verdict = VerifyRun(*run);
    else verdict.why = why;
    std::string line = VerdictLine(verdict, fromLink);
    if (run && run->record.Daily()) line += " \u00b7 daily garden of " + RunText::IsoDate(run->record.dailyDate);
    Terminal::Say(line + (verdict.why.empty() ? "" : " (" + verdict.why + ")") + "; checked in " +
                  std::to_string(static_cast<int>(verdict.milliseconds)) + " ms");
    lastVerdict = line;
    const bool playable = verdict.verdict == VerifyResult::Verdict::Verified ||
                          verdict.verdict == VerifyResult::Verdict::DoesNotVerify;
    if (playable) {
        fromOutside = true;
        Play(std::move(*run), false, line);
    } else if (RunOffers* o = offers.Get()) {
        o->SetDailyLine(line);  // the title says why nothing plays
    }
    return line;
}

bool ReplayKeeper::Play(LoadedRun run, bool moments, const std::string& verdict) {
    std::unique_ptr<FrameRenderer> renderer = live ? live->TakeRenderer() : nullptr;
    const SoundClips heard = live ? ClipsOf(live->Game(), clips) : clips;
    lastMoments = moments;
    ringed.reset();
    // Every game the playback makes (a jump back makes a new one) gets the strip.
    const std::string title = moments ? "Replay \u00b7 the last moments" : "Replay";
    auto dress = [this, title, verdict](GameSession& shown) {
        bar.Reset();
        const ComposedGame& game = shown.Game();
        if (UIRoot* root = game.uiRoot.Get()) {
            ReplayBar* made = shown.GetScene().CreateObject("Replay")->AddBehaviour<ReplayBar>();
            HUD* hud = game.hud.Get();
            made->Build(*root, title, hud ? hud->EndPanel() : nullptr, hud ? hud->PlayAgainButton() : nullptr,
                        hud ? hud->MainMenuButton() : nullptr);
            made->SetVerdict(verdict);
            bar = made;
        }
        // The pause button stays where the recorded presses find it, but is
        // not drawn: the watcher's pause is the strip's.
        if (PauseMenu* pause = game.pauseMenu.Get())
            if (SceneObject* button = pause->PauseButtonRoot()) Unseen(*button);
    };
    // Keys or a pad opened it: the strip's focus shows from the start.
    const UIRoot* liveRoot = live ? live->Game().uiRoot.Get() : nullptr;
    keysShow = liveRoot && liveRoot->FocusShows();
    playback = std::make_unique<RunPlayback>(std::move(run), AudioOutput::CurrentShared(), heard, fonts, dress);
    playback->Session().SetRenderer(std::move(renderer));
    if (moments) {
        // What dealt the blow is known once the run has been played to its end.
        playback->Seek(playback->Length());
        playback->LastBlow();
        playback->Seek(playback->Length() - LastMomentsSeconds);
        playback->SetSpeed(0.5);
    }
    ShowBar();
    return true;
}

void ReplayKeeper::StopWatching() {
    if (!playback) return;
    std::unique_ptr<FrameRenderer> renderer = playback->Session().TakeRenderer();
    bar.Reset();
    ringed.reset();
    playback.reset();  // the player's game comes back as it was
    if (live) {
        live->SetRenderer(std::move(renderer));
        live->RequestRedraw();
    }
    RefreshDaily();
}

void ReplayKeeper::Step(float realSeconds, const InputSnapshot& input) {
    if (!playback) return;
    const NavigationPresses& keys = input.navigation;
    if (keys.back) {
        StopWatching();
        return;
    }
    // The focus ring shows from a key or pad press until a touch or a click.
    if (keys.up || keys.down || keys.left || keys.right || keys.confirm || keys.pause) keysShow = true;
    if (input.mouseDown) keysShow = false;
    for (const Touch& t : input.touches)
        if (t.phase == TouchPhase::Began) keysShow = false;
    const bool ended = EndPanelUp();
    if (ended && keys.confirm && !keys.pause) {
        WatchAgain();  // what the ring is on
    } else if (keys.pause || keys.confirm) {
        playback->SetPaused(!playback->Paused());
    }
    if (keys.left) playback->Seek(playback->Position() - 10.0);
    if (keys.right) playback->Seek(playback->Position() + 10.0);
    if (keys.up) playback->SetSpeed(playback->Speed() >= 2.0 ? 4.0 : 2.0 * std::max(playback->Speed(), 1.0));
    if (keys.down) playback->SetSpeed(playback->Speed() >= 4.0 ? 2.0 : 1.0);
    // A click or a tap on the strip.
    std::optional<Vec2> press;
    if (input.mouseDown) press = input.mousePosition;
    for (const Touch& t : input.touches)
        if (t.phase == TouchPhase::Began) press = t.position;
    if (press && ended && bar.Get()) {
        // The end panel's buttons, where the watcher's screen has them.
        if (UIRoot* root = playback->Session().Game().uiRoot.Get()) root->Layout(input.screenWidth, input.screenHeight);
        switch (bar->EndButtonAt(*press)) {
            case ReplayBar::Zone::Leave: StopWatching(); return;
            case ReplayBar::Zone::WatchAgain:
                WatchAgain();
                press.reset();
                break;
            default: break;
        }
    }
    if (press && input.screenWidth > 0 && input.screenHeight > 0) {
        float along = 0.0f;
        const Vec2 at{press->x / static_cast<float>(input.screenWidth), press->y / static_cast<float>(input.screenHeight)};
        switch (ReplayBar::ZoneAt(at, &along)) {
            case ReplayBar::Zone::Back: StopWatching(); return;
            case ReplayBar::Zone::Pause: playback->SetPaused(!playback->Paused()); break;
            case ReplayBar::Zone::Speed1: playback->SetSpeed(1.0); break;
            case ReplayBar::Zone::Speed2: playback->SetSpeed(2.0); break;
            case ReplayBar::Zone::Speed4: playback->SetSpeed(4.0); break;
            case ReplayBar::Zone::Bar: playback->Seek(along * playback->Length()); break;
            case ReplayBar::Zone::None:
            case ReplayBar::Zone::WatchAgain:
            case ReplayBar::Zone::Leave: break;
        }
    }
    playback->Advance(realSeconds);
    if (playback->Finished() && !playback->Paused()) playback->SetPaused(true);  // the end panel waits
    ShowBar();
}

void ReplayKeeper::ShowBar() {
    ReplayBar* b = bar.Get();
    if (!b || !playback) return;
    const std::string line = ClockLine(playback->Position()) + " / " + ClockLine(playback->Length());
    b->Show(static_cast<float>(playback->Length() > 0 ? playback->Position() / playback->Length() : 1.0), line,
            playback->Speed(), playback->Paused());
    if (lastMoments) RingTheBlow();
    KeepTheEndPanelTheRuns();
    const bool ended = EndPanelUp();
    b->ShowEndButtons(ended);
    b->Focus(ended ? ReplayBar::Zone::WatchAgain : ReplayBar::Zone::Pause, keysShow);
}

bool ReplayKeeper::EndPanelUp() {
    const HUD* hud = playback ? playback->Session().Game().hud.Get() : nullptr;
    const SceneObject* end = hud ? hud->EndPanel() : nullptr;
    return end && end->ActiveInHierarchy();
}

void ReplayKeeper::WatchAgain() {
    if (!playback) return;
    playback->Seek(lastMoments ? playback->Length() - LastMomentsSeconds : 0.0);
    if (lastMoments) playback->SetSpeed(0.5);
    playback->SetPaused(false);
}

void ReplayKeeper::KeepTheEndPanelTheRuns() {
    // The replayed game keeps no progress of its own: its end panel says what
    // the run came to and no more. No record, best room or lifetime coins (the
    // side game's store is empty, and the watcher's are not the run's), and no
    // Play Again or Main Menu, which nothing in a replay can press (the
    // strip's own "Watch again" and "Back" are there instead).
    HUD* hud = playback->Session().Game().hud.Get();
    SceneObject* end = hud ? hud->EndPanel() : nullptr;
    if (end == nullptr || !end->ActiveSelf()) return;
    if (SceneObject* ribbon = hud->NewBestRibbon()) ribbon->SetActive(false);
    if (Text* notice = hud->SaveNotice()) notice->Object().SetActive(false);
    // The strip's "Watch again" and "Back" take the designed buttons' place.
    for (Button* designed : {hud->PlayAgainButton(), hud->MainMenuButton()})
        if (designed) designed->Object().SetActive(false);
    if (Text* stats = hud->EndStats()) {
        // The run's own lines come first: "Rooms cleared", "Coins earned".
        std::string& text = stats->text;
        std::size_t cut = 0;
        for (int line = 0; line < 2 && cut != std::string::npos; ++line) cut = text.find('\n', cut == 0 ? 0 : cut + 1);
        if (cut != std::string::npos) text.erase(cut);
    }
}

void ReplayKeeper::RingTheBlow() {
    // What dealt the last blow, followed as the moments play; once it has
    // struck and gone, where it struck.
    ReplayBar* b = bar.Get();
    const Camera* camera = playback->Session().Game().camera.Get();
    if (!b || !camera) return;
    const PlayerHealth::Blow named = playback->LastBlow();
    ringed = WhereTheBlowIs(named, playback->Session().GetScene().GetClock().TimeDouble());
    const InputSnapshot& in = playback->Session().GetScene().Input();
    // Not over the end panel: the moments have ended once it is up.
    if (!ringed || in.screenWidth <= 0 || in.screenHeight <= 0 || EndPanelUp()) {
        b->Ring(false, {});
        return;
    }
    const Vec2 p = camera->WorldToScreen(*ringed, in.screenWidth, in.screenHeight);
    b->Ring(true, {p.x / static_cast<float>(in.screenWidth), p.y / static_cast<float>(in.screenHeight)});
}

void ReplayKeeper::Notice(const std::string& line) {
    if (RunOffers* o = offers.Get()) o->SetNotice(line);
}

GameSession& ReplayKeeper::Shown(GameSession& session) { return playback ? playback->Session() : session; }
