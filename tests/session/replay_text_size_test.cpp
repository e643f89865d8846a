// A kept run shows its interface at the size the player saw: "Text: Auto" is
// kept as what it came to on the player's screen (Large on a phone's dense
// pixels, Standard on a desktop), and a chosen size as chosen.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Scripts/AbilityDraft.h"
#include "Scripts/DailyGarden.h"
#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/GardenBot.h"
#include "platform/compose/GameSession.h"
#include "platform/compose/GameStatics.h"
#include "platform/compose/ReplayKeeper.h"
#include "platform/compose/RunReplay.h"
#include "Scripts/ReplayBar.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"
#include "tests/support/BotToTheEnd.h"

namespace {

bool LaidOutLarge(GameSession& session) {
    const UIRoot* root = session.Game().uiRoot.Get();
    return root && root->LayoutFactor() > 1.0f;
}

}  // namespace

TEST(ReplayTextSize, AReplayIsLaidOutAtTheSizeThePlayerSaw) {
    struct Case {
        const char* name;
        TextSize text;
        float pixelsPerPoint;
        bool large;
    };
    constexpr int Day = 20261209;  // the bot loses this garden in under a minute
    for (const Case c : {Case{"Auto, dense phone pixels", TextSize::Auto, 3.0f, true},
                         Case{"Auto, a desktop", TextSize::Auto, 1.0f, false},
                         Case{"Standard, dense phone pixels", TextSize::Standard, 3.0f, false},
                         Case{"Large, a desktop", TextSize::Large, 1.0f, true}}) {
        MemoryPreferences store;
        Preferences::SetCurrent(&store);
        ResetGameStatics();
        GameSettings::SetText(c.text);
        {
            GameSession session({}, nullptr, DailyGarden::SeedFor(Day));
            ReplayKeeper keeper({}, {}, nullptr);  // goes before the session it is attached to
            session.SetPixelRatio(c.pixelsPerPoint);
            keeper.AttachDaily(session, Day);
            GameManager* gm = session.Game().gameManager.Get();
            ASSERT_NE(gm, nullptr);
            PlayToTheEnd(session, keeper);
            ASSERT_EQ(gm->State(), GameState::GameOver) << c.name;
            ASSERT_EQ(LaidOutLarge(session), c.large) << c.name << ": what the player saw";
            ASSERT_TRUE(keeper.LastRun()) << c.name;
            EXPECT_EQ(keeper.LastRun()->largeText, c.large) << c.name << ": what the run keeps";

            ASSERT_TRUE(keeper.WatchLast(false)) << c.name;
            ASSERT_NE(keeper.Playback(), nullptr);
            InputSnapshot none;
            for (int i = 0; i < 30; ++i) keeper.Step(1.0f / 60.0f, none);
            EXPECT_EQ(LaidOutLarge(keeper.Playback()->Session()), c.large) << c.name << ": what the replay shows";
            // The strip's heading is drawn at that size too, on a phone's
            // screen, alone and over a verdict.
            GameSession& shown = keeper.Playback()->Session();
            for (const std::string verdict : {"", "Verified: Room 1 \u00b7 0 coins \u00b7 0:41"}) {
                keeper.Bar()->SetVerdict(verdict);
                shown.Game().uiRoot->Layout(2532, 1170);
                int lines = 0;
                shown.GetScene().ForEachBehaviour<Text>([&](Text& t) {
                    if (t.text != "Replay" && (verdict.empty() || t.text != verdict)) return;
                    const Widget& box = Widget::Of(t.Object());
                    const TextLayout& laid = t.LayoutFor(box.Rect(), box.LayoutScale());
                    ASSERT_FALSE(laid.lines.empty()) << c.name;
                    EXPECT_TRUE(laid.lines.front().drawn) << c.name << ": \"" << t.text << "\" fits its box";
                    ++lines;
                });
                EXPECT_EQ(lines, verdict.empty() ? 1 : 2) << c.name;
            }
        }
        Preferences::SetCurrent(nullptr);
        ResetGameStatics();
    }
}
