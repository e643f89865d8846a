#include "platform/compose/DailyPar.h"

#include <chrono>
#include <string>
#include <vector>

#include "Scripts/AbilityDraft.h"
#include "Scripts/GameManager.h"
#include "Scripts/GardenBot.h"
#include "Scripts/RoomManager.h"
#include "platform/compose/GameSession.h"
#include "platform/compose/GameStatics.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

constexpr float Step = 1.0f / 60.0f;

// Where the card the bot wants is on screen, when it can be pressed.
bool CardCentre(GameSession& session, int index, Vec2& at) {
    UIRoot* root = session.Game().uiRoot.Get();
    if (root == nullptr) return false;
    const std::string name = "DraftCard" + std::to_string(index);
    bool found = false;
    session.GetScene().ForEachBehaviour<Button>([&](Button& b) {
        if (found || b.Object().Name() != name || !b.Object().ActiveInHierarchy()) return;
        const Widget* w = b.Object().GetBehaviour<Widget>();
        if (w == nullptr || root->ButtonAt(w->Rect().Center()) != &b) return;
        at = w->Rect().Center();
        found = true;
    });
    return found;
}

}  // namespace

DailyPar PlayDailyPar(std::uint64_t seed, double maxRunSeconds) {
    const auto start = std::chrono::steady_clock::now();
    DailyPar par;
    {
        SideGame side(seed, {});
        GameSession& session = side.Session();
        InputSnapshot input;
        input.screenWidth = 1280;
        input.screenHeight = 720;
        session.StepExactly(0.0f, input);  // the first frame: every start step runs
        GameManager* gm = session.Game().gameManager.Get();
        if (gm != nullptr) gm->StartRun();
        GardenBot bot;
        const int maxSteps = static_cast<int>(maxRunSeconds / Step);
        int pressStage = 0;
        Vec2 card;
        for (int i = 0; gm != nullptr && i < maxSteps; ++i) {
            const GameState state = gm->State();
            if (state == GameState::GameOver || state == GameState::Win) break;
            InputSnapshot frame = input;
            if (state == GameState::Draft) {
                const AbilityDraft* draft = session.Game().draft.Get();
                // A click is a press in one frame and a release in the next.
                if (pressStage == 0 && draft && draft->CardsReady()) {
                    std::vector<std::string> ids;
                    for (const AbilityDef& a : draft->CurrentChoices()) ids.push_back(a.id);
                    if (!ids.empty() && CardCentre(session, bot.PickCard(ids), card)) pressStage = 1;
                }
                if (pressStage > 0) {
                    frame.mousePresent = true;
                    frame.mousePosition = card;
                    frame.mouseDown = pressStage == 1;
                    frame.mouseHeld = pressStage == 1;
                    frame.mouseUp = pressStage == 2;
                    pressStage = pressStage == 1 ? 2 : 0;
                }
            } else {
                pressStage = 0;
                bot.Fill(frame);
            }
            session.StepExactly(Step, frame);
        }
        if (gm != nullptr) {
            par.won = gm->State() == GameState::Win;
            par.coins = gm->RunCoins();
        }
        if (const RoomManager* rooms = session.Game().roomManager.Get()) par.room = rooms->CurrentRoom();
    }
    par.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return par;
}
