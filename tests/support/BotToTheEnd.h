// The garden bot plays a session's run to its end (or 15 minutes), taking the
// first card of every draft, with a replay keeper following each step.
#pragma once

#include <optional>

#include "Scripts/AbilityDraft.h"
#include "Scripts/GameManager.h"
#include "Scripts/GardenBot.h"
#include "platform/compose/GameSession.h"
#include "platform/compose/ReplayKeeper.h"
#include "tools/sim/ScreenPoints.h"

inline void PlayToTheEnd(GameSession& session, ReplayKeeper& keeper) {
    GardenBot bot;
    GameManager* gm = session.Game().gameManager.Get();
    screens::Tapper tapper;
    for (int i = 0; gm && i < 60 * 900 && gm->State() != GameState::GameOver && gm->State() != GameState::Win; ++i) {
        InputSnapshot input;
        const AbilityDraft* draft = session.Game().draft.Get();
        if (gm->State() == GameState::Draft && draft && draft->CardsReady() && !tapper.Busy())
            if (std::optional<Vec2> card = screens::FindNamedButtonCenter(session.GetScene(), "DraftCard0"))
                tapper.Queue(*card);
        if (gm->State() == GameState::Playing) bot.Fill(input);
        tapper.Fill(input);
        session.StepExactly(1.0f / 60.0f, input);
        keeper.AfterStep();
    }
}
