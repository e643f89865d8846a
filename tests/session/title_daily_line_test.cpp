// The title's daily line sits centred under "Daily garden", one line, and
// never past the safe area's edges (moved in from an edge where centring
// would put it there), on a desktop and on a phone held sideways.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Scripts/DailyGarden.h"
#include "Scripts/RunOffers.h"
#include "platform/compose/DailyPar.h"
#include "platform/compose/GameSession.h"
#include "platform/compose/ReplayKeeper.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

// Each case builds its own session, runs a few frames and measures the line twice: first with the
// text that comes from the par, then with a much longer one.
TEST(TitleDailyLine, SitsCentredUnderItsButtonInsideTheSafeArea) {
    struct Case {
        const char* name;
        int width, height;
        float pixelsPerPoint;
        ScreenInsets safe;
        // Chooses what is expected of the long line: true asks for centring, false for a line
        // pushed against the safe area's right edge.
        bool longLineFits;
    };
    for (const Case c : {Case{"desktop", 1280, 720, 1.0f, {}, false},
                         Case{"phone sideways", 2532, 1170, 3.0f, {141.0f, 141.0f, 0.0f, 63.0f}, false},
                         Case{"phone, no notch", 2532, 1170, 3.0f, {}, false}}) {
        MemoryPreferences store;
        // The store is declared outside the session's block, so it outlives the session, and it is
        // unset below before it goes out of scope.
        Preferences::SetCurrent(&store);
        ResetGameStatics();
        ReplayKeeper::HostActions actions;
        actions.daily = [](std::uint64_t, int) {};
        // A fixed answer, so the text is known beforehand: room 4 here is the "Room 4" looked for
        // below.
        actions.par = [](std::uint64_t) {
            DailyPar par;
            par.room = 4;
            return par;
        };
        {
            GameSession session({}, nullptr, 7);
            ReplayKeeper keeper(actions, {}, nullptr);  // goes before the session it is attached to
            // Ratio and insets are set before the first step, so no frame runs with the defaults.
            session.SetPixelRatio(c.pixelsPerPoint);
            session.SetSafeArea(c.safe);
            keeper.Attach(session);
            InputSnapshot input;
            input.screenWidth = c.width;
            input.screenHeight = c.height;
            for (int i = 0; i < 6; ++i) {
                session.StepExactly(1.0f / 60.0f, input);
                keeper.AfterStep();
            }
            RunOffers* offers = nullptr;
            session.GetScene().ForEachBehaviour<RunOffers>([&offers](RunOffers& o) { offers = &o; });
            ASSERT_NE(offers, nullptr) << c.name;
            ASSERT_NE(offers->DailyButton(), nullptr) << c.name;
            Text* line = offers->DailyLine();
            ASSERT_NE(line, nullptr) << c.name;
            ASSERT_NE(line->text.find("Bot reached Room 4"), std::string::npos) << c.name << ": " << line->text;
            const UIRoot* root = session.Game().uiRoot.Get();
            ASSERT_NE(root, nullptr);
            // The safe area and button are measured once and serve both checks, while the line's
            // own box is read anew in each.
            const ScreenRect safe = root->Bounds();
            const ScreenRect button = Widget::Of(offers->DailyButton()->Object()).Rect();
            auto check = [&](const char* which, bool roomToCentre) {
                const Widget& box = Widget::Of(line->Object());
                const ScreenRect r = box.Rect();
                // Laid out at the box's own scale, so that the width can be compared with the
                // rectangle's.
                const float textWidth = line->LayoutFor(r, box.LayoutScale()).size.x;
                const std::string at = std::string(c.name) + ", " + which + ": " + std::to_string(r.x0) + ".." +
                                       std::to_string(r.x1) + " under " + std::to_string(button.x0) + ".." +
                                       std::to_string(button.x1);
                EXPECT_GT(textWidth, 0.0f) << at;
                // Once box and text agree within one unit, the box's edges can stand for the
                // text's in the checks that follow.
                EXPECT_NEAR(r.Width(), textWidth, 1.0f) << at << ": the box is the line's";
                EXPECT_GE(r.x0, safe.x0 - 0.5f) << at;
                EXPECT_LE(r.x1, safe.x1 + 0.5f) << at;
                // Y grows upwards here, so the line's top must not pass the button's bottom.
                EXPECT_LE(r.y1, button.y0) << at << ": under the button";
                const bool centred = std::abs(r.Center().x - button.Center().x) <= 1.0f;
                if (roomToCentre) {
                    EXPECT_TRUE(centred) << at;
                } else {
                    // Moved in only as far as the safe area's edge asks.
                    EXPECT_NEAR(r.x1, safe.x1, 1.0f) << at;
                    EXPECT_LT(r.Center().x, button.Center().x) << at;
                }
            };
            check("the par's line", true);
            offers->SetDailyLine("Today: Room 12 \u00b7 1,234 coins \u00b7 Bot saved the garden, and a long way past it");
            // The new text gets a few frames to be laid out before its box is measured.
            for (int i = 0; i < 3; ++i) {
                session.StepExactly(1.0f / 60.0f, input);
                keeper.AfterStep();
            }
            check("a long line", c.longLineFits);
        }
        Preferences::SetCurrent(nullptr);
        ResetGameStatics();
    }
}
