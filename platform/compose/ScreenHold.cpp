#include "platform/compose/ScreenHold.h"

#include <array>

#include "Scripts/AbilityDraft.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerStats.h"
#include "platform/compose/GameSession.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

constexpr std::array<std::string_view, 8> Screens = {"title", "settings",   "pause",     "quit",
                                                     "draft", "end",        "end-petals", "end-sprout"};

// The first button on screen whose label reads `label`.
Button* VisibleButton(Scene& scene, std::string_view label) {
    Button* found = nullptr;
    scene.ForEachBehaviour<Button>([&](Button& button) {
        if (found != nullptr || !button.Object().ActiveInHierarchy()) return;
        for (const SceneObject* child : button.Object().Children()) {
            const Text* text = child->GetBehaviour<Text>();
            if (text != nullptr && text->text == label) found = &button;
        }
    });
    return found;
}

// Presses `label` once it shows; true once it was pressed.
bool Press(Scene& scene, std::string_view label) {
    Button* button = VisibleButton(scene, label);
    if (button == nullptr) return false;
    button->Click();
    return true;
}

}  // namespace

bool ScreenHold::Known(std::string_view screen) {
    for (std::string_view s : Screens)
        if (s == screen) return true;
    return false;
}

const char* ScreenHold::Names() { return "title, settings, pause, quit, draft, end, end-petals, end-sprout"; }

void ScreenHold::Drive(GameSession& session) {
    if (reached) return;
    ++frame;
    const ComposedGame& game = session.Game();
    GameManager* manager = game.gameManager.Get();
    Scene& scene = session.GetScene();
    // The title's camera eases in first: a few frames go by as a player's do.
    if (frame < 3) return;
    if (name == "title" || manager == nullptr) {
        reached = true;
        return;
    }
    if (name == "settings") {
        reached = Press(scene, "Settings");
        return;
    }
    const GameState state = manager->State();
    if (state == GameState::Menu) {
        manager->StartRun();
        if (PlayerController* hero = game.hero.Get(); hero != nullptr && hero->Stats() != nullptr) {
            if (name == "end-petals") hero->Stats()->orbitingPetals = 3;
            if (name == "end-sprout") hero->Stats()->secondSprout = true;
        }
        return;
    }
    if (name == "pause" || name == "quit") {
        if (!manager->Paused()) {
            manager->Pause();
            return;
        }
        reached = name == "pause" || Press(scene, "Quit run");
        return;
    }
    if (name == "draft") {
        // Every enemy falls as it appears, until the room is cleared.
        if (state == GameState::Draft) {
            reached = true;
            return;
        }
        for (const Ref<EnemyBase>& entry : EnemyBase::All)
            if (EnemyBase* enemy = entry.Get(); enemy != nullptr && enemy->IsAlive()) enemy->TakeDamage(1e6f, false, false, {});
        return;
    }
    // The end panels: a moment of the run first, so the petals or the
    // sprout are there and some enemies are on the field.
    if (state == GameState::Playing && frame >= 60) session.DebugEndRun();
    reached = state == GameState::GameOver;
}
