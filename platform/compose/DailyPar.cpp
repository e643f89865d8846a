/*
 * Plays a whole run with GardenBot in a side game of its own and reports the outcome and the wall
 * time spent. PlayBot does the work: it steps the session in fixed slices, and each frame carries
 * either the bot's own input or a mouse click aimed at a button. PlayDailyPar keeps just the
 * outcome, while PlayBotRun lends PlayBot a recorder and a watch and packs what they gathered into
 * a RunRecord. The watch needs the recorder's feeds, so it is consulted only when both are given.
 */
#include "platform/compose/DailyPar.h"

#include <chrono>
#include <string>
#include <vector>

#include "Scripts/AbilityDraft.h"
#include "Scripts/DailyGarden.h"
#include "Scripts/GameManager.h"
#include "Scripts/GardenBot.h"
#include "Scripts/MainMenu.h"
#include "Scripts/RoomManager.h"
#include "platform/compose/GameSession.h"
#include "platform/compose/GameStatics.h"
#include "platform/compose/RunRecord.h"
#include "platform/compose/RunReplay.h"
#include "platform/compose/SessionRecord.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

constexpr float Step = 1.0f / 60.0f;

// Where the named button is on screen, when it can be pressed.
bool ButtonCentre(GameSession& session, const std::string& name, Vec2& at) {
    UIRoot* root = session.Game().uiRoot.Get();
    if (root == nullptr) return false;
    bool found = false;
    session.GetScene().ForEachBehaviour<Button>([&](Button& b) {
        // The walk does not stop at a match, so `found` keeps the first one and lets later buttons
        // of the same name fall through.
        if (found || b.Object().Name() != name || !b.Object().ActiveInHierarchy()) return;
        const Widget* w = b.Object().GetBehaviour<Widget>();
        // The UI root must answer with this very button at its centre; otherwise a click there
        // would not reach it.
        if (w == nullptr || root->ButtonAt(w->Rect().Center()) != &b) return;
        at = w->Rect().Center();
        found = true;
    });
    return found;
}

// PLAY on the title, when it can be pressed.
bool PlayCentre(GameSession& session, Vec2& at) {
    UIRoot* root = session.Game().uiRoot.Get();
    const MainMenu* menu = session.Game().mainMenu.Get();
    Button* play = menu ? menu->PlayButton() : nullptr;
    if (root == nullptr || play == nullptr || !play->Object().ActiveInHierarchy()) return false;
    const Widget* w = play->Object().GetBehaviour<Widget>();
    // Stricter than ButtonCentre: PLAY must also have settled. Until then PlayBot steps on without
    // a click and asks again next frame.
    if (w == nullptr || root->ButtonAt(w->Rect().Center()) != play || !root->Settled(*play)) return false;
    at = w->Rect().Center();
    return true;
}

// A click is a press in one frame and a release in the next.
void Click(InputSnapshot& frame, Vec2 at, int& stage) {
    // `stage` runs 1, 2, 0: the first call sends down and held, the second sends up, and 0 tells
    // PlayBot to look for a target again.
    frame.mousePresent = true;
    frame.mousePosition = at;
    frame.mouseDown = stage == 1;
    frame.mouseHeld = stage == 1;
    frame.mouseUp = stage == 2;
    stage = stage == 1 ? 2 : 0;
}

// `pressPlay`: the run begins by a click on PLAY, else right after the first
// frame (as a daily garden's does). With `recorder`, every feed is recorded
// and `watch` follows the run.
DailyPar PlayBot(std::uint64_t seed, double maxRunSeconds, bool pressPlay, SessionRecorder* recorder, RunWatch* watch) {
    const auto start = std::chrono::steady_clock::now();
    DailyPar par;
    {
        // The side game lives in this block, so both building it and tearing it down count in the
        // measured time.
        SideGame side(seed, {});
        GameSession& session = side.Session();
        // Attached before the first step, so the zero-length frame is part of the recording too.
        if (recorder != nullptr) session.AddRecorder(recorder);
        auto observe = [&] {
            if (watch != nullptr && recorder != nullptr) watch->Observe(session, recorder->Feeds());
        };
        InputSnapshot input;
        input.screenWidth = 1280;
        input.screenHeight = 720;
        session.StepExactly(0.0f, input);  // the first frame: every start step runs
        observe();
        GameManager* gm = session.Game().gameManager.Get();
        if (gm != nullptr && !pressPlay) {
            gm->StartRun();
            observe();
        }
        GardenBot bot;
        // The cap counts simulated time: 900 s gives 53999 steps, since the float Step is a hair
        // over 1/60 and the cast drops the fraction. A run cut off here is not won, and room and
        // coins show how far it got.
        const int maxSteps = static_cast<int>(maxRunSeconds / Step);
        int pressStage = 0;
        Vec2 target;
        for (int i = 0; gm != nullptr && i < maxSteps; ++i) {
            const GameState state = gm->State();
            if (state == GameState::GameOver || state == GameState::Win) break;
            InputSnapshot frame = input;
            if (state == GameState::Draft || state == GameState::Menu) {
                // The target is looked up only before a press, so the release lands on the same
                // spot even if the button has moved or gone.
                if (pressStage == 0) {
                    const AbilityDraft* draft = session.Game().draft.Get();
                    if (state == GameState::Menu) {
                        if (PlayCentre(session, target)) pressStage = 1;
                    } else if (draft && draft->CardsReady()) {
                        std::vector<std::string> ids;
                        for (const AbilityDef& a : draft->CurrentChoices()) ids.push_back(a.id);
                        if (!ids.empty() && ButtonCentre(session, "DraftCard" + std::to_string(bot.PickCard(ids)), target))
                            pressStage = 1;
                    }
                }
                if (pressStage > 0) Click(frame, target, pressStage);
            } else {
                // A state change between press and release drops the half-done click; the next
                // draft then starts with a fresh press.
                pressStage = 0;
                bot.Fill(frame);
            }
            session.StepExactly(Step, frame);
            observe();
        }
        if (gm != nullptr) {
            par.won = gm->State() == GameState::Win;
            par.coins = gm->RunCoins();
        }
        if (const RoomManager* rooms = session.Game().roomManager.Get()) par.room = rooms->CurrentRoom();
        // The recorder belongs to the caller and outlives the session, so it is detached while the
        // session still exists.
        if (recorder != nullptr) session.RemoveRecorder(recorder);
    }
    par.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return par;
}

}  // namespace

std::uint64_t DailyGardenSeed(int yyyymmdd) { return DailyGarden::SeedFor(yyyymmdd); }

DailyPar PlayDailyPar(std::uint64_t seed, double maxRunSeconds) {
    return PlayBot(seed, maxRunSeconds, false, nullptr, nullptr);
}

DailyPar PlayBotRun(std::uint64_t seed, int dailyDate, std::vector<std::uint8_t>& bytes, double maxRunSeconds) {
    SessionRecorder recorder;
    RunWatch watch;
    const DailyPar par = PlayBot(seed, maxRunSeconds, dailyDate == 0, &recorder, &watch);
    bytes.clear();
    // With no ended run, as when the step cap is hit, there is no claim to store: `bytes` stays
    // empty and the par is still returned.
    if (!watch.JustEnded()) return par;
    RunRecord record;
    record.buildId = std::string(RunBuildId());
    record.dailyDate = dailyDate;
    record.claim = *watch.JustEnded();
    record.feedsBefore = watch.FeedsBeforeRun();
    record.session = recorder.Bytes();
    bytes = record.Encode();
    return par;
}
