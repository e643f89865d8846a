// The end panel's offers, its line and a daily garden's tag, as a player sees
// them on a phone held sideways ("Text: Auto" comes to Large there) and on a
// desktop: every offer has room round its label, nothing touches anything
// else on the panel, the designed buttons keep their boxes, and a daily run's
// panel says whose day it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/DailyGarden.h"
#include "Scripts/GameManager.h"
#include "Scripts/HUD.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/RunOffers.h"
#include "platform/compose/GameSession.h"
#include "platform/compose/ReplayKeeper.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"
#include "tests/support/BotToTheEnd.h"

namespace {

// The date is packed as year, month, day in decimal digits; the tag tested below spells the same
// day 2026-12-09.
constexpr int Day = 20261209;  // the bot loses this garden in under a minute

// A display as a host would report it: the size and the insets are in pixels, and pixelsPerPoint
// turns a distance in points into them.
struct Screen {
    const char* name;
    int width, height;
    float pixelsPerPoint;
    ScreenInsets safe;  // pixels
    bool large;         // what "Text: Auto" comes to there
};
// The phones are 844 x 390 points at 3 pixels each, which gives 2532 x 1170. Keep the desktop
// third: the ordinary run below is played on Screens[2].
const Screen Screens[] = {
    {"844x390x3", 2532, 1170, 3.0f, {}, true},
    {"844x390x3 notched", 2532, 1170, 3.0f, {141.0f, 102.0f, 0.0f, 63.0f}, true},
    {"1280x720", 1280, 720, 1.0f, {}, false},
};

// Cuts to whole pixels for the failure messages only; the checks compare the exact values.
std::string Show(const ScreenRect& r) {
    return std::to_string(static_cast<int>(r.x0)) + "," + std::to_string(static_cast<int>(r.y0)) + " .. " +
           std::to_string(static_cast<int>(r.x1)) + "," + std::to_string(static_cast<int>(r.y1));
}

// Where a middle-centred label's lines are drawn.
ScreenRect Ink(Text& text) {
    // The text is measured in its widget's rectangle and the result centred on that rectangle, so
    // 100 x 20 of text round (200, 50) gives 150,40 .. 250,60. The result can be larger than the
    // widget, which is how text spilling out of its box is caught. It is wrong for a label aligned
    // any other way.
    const Widget& w = Widget::Of(text.Object());
    const Vec2 size = text.LayoutFor(w.Rect(), w.LayoutScale()).size;
    const Vec2 c = w.Rect().Center();
    return {c.x - 0.5f * size.x, c.y - 0.5f * size.y, c.x + 0.5f * size.x, c.y + 0.5f * size.y};
}

// At least `gap` pixels between them, one way or the other.
bool Apart(const ScreenRect& a, const ScreenRect& b, float gap) {
    // Being clear along one axis is enough. With a gap of 6, boxes at x 0..100 and 104..200 are
    // too close sideways (106 > 104) and pass only if they are 6 apart in height. A distance of
    // exactly the gap passes.
    return a.x1 + gap <= b.x0 || b.x1 + gap <= a.x0 || a.y1 + gap <= b.y0 || b.y1 + gap <= a.y0;
}

// Looks at direct children only and takes the first with a Text; null when there is none.
Text* LabelOf(Button& b) {
    for (SceneObject* child : b.Object().Children())
        if (Text* t = child->GetBehaviour<Text>()) return t;
    return nullptr;
}

// Searches the whole scene; null when it holds no RunOffers, so callers assert before using it.
RunOffers* OffersOf(GameSession& session) {
    RunOffers* found = nullptr;
    session.GetScene().ForEachBehaviour<RunOffers>([&found](RunOffers& o) { found = &o; });
    return found;
}

// Gives each test preferences held in memory and a share action that only returns its line.
class EndPanelOffers : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before a test makes its session, so the session finds this store and not one
        // left by another test.
        Preferences::SetCurrent(&store);
        ResetGameStatics();
        actions.keep = [](const RunRecord&, const std::vector<std::uint8_t>&) { return std::string("Link copied"); };
        actions.keepLabel = "Share run";
    }
    void TearDown() override {
        // The process-wide pointer is cleared while the store is still alive; the store is a
        // member and goes right after this.
        Preferences::SetCurrent(nullptr);
        ResetGameStatics();
    }

    // One frame at the screen's size, as a host steps it.
    static void Frame(GameSession& session, ReplayKeeper& keeper, const Screen& s, bool enter = false) {
        // Density and insets go in before the step, so the step already runs with this screen's
        // values. The layout comes last, so the rectangles the tests read belong to this width and
        // height, whatever the previous frame used.
        session.SetPixelRatio(s.pixelsPerPoint);
        session.SetSafeArea(s.safe);
        InputSnapshot input;
        input.navigation.confirm = enter;
        input.screenWidth = s.width;
        input.screenHeight = s.height;
        session.StepExactly(1.0f / 60.0f, input);
        keeper.AfterStep();
        session.Game().uiRoot->Layout(s.width, s.height);
    }

    MemoryPreferences store;
    ReplayKeeper::HostActions actions;
};

}  // namespace

TEST_F(EndPanelOffers, EveryOfferHasRoomAndNothingTouchesOnAPhoneOrADesktop) {
    // The seed comes from the same day that is given to AttachDaily below, so the garden played
    // and the day named agree.
    GameSession session({}, nullptr, DailyGarden::SeedFor(Day));
    ReplayKeeper keeper(actions, {}, nullptr);  // goes before the session it is attached to
    keeper.AttachDaily(session, Day);
    PlayToTheEnd(session, keeper);
    ASSERT_EQ(session.Game().gameManager->State(), GameState::GameOver);
    HUD& hud = *session.Game().hud;
    RunOffers* offers = OffersOf(session);
    ASSERT_NE(offers, nullptr);
    // A long sentence, to make the line fill as much of the panel as it can.
    const std::string longLine = "This run cannot be replayed: it was continued from a kept room";
    // One finished game is laid out nine times, three screens by three lines, so a fault that
    // depends on changing from one size or line to another can show too.
    for (const Screen& s : Screens) {
        for (const std::string& line : {std::string(), std::string("Link copied"), longLine}) {
            // Set before the frame, so that the step and the layout that follow already have it.
            keeper.Notice(line);
            Frame(session, keeper, s);
            const std::string where = std::string(s.name) + ", line \"" + line + "\"";
            const UIRoot& root = *session.Game().uiRoot;
            // Makes sure the phones really get enlarged text; without it the room checks could
            // pass on the easier, normal size.
            ASSERT_EQ(root.LayoutFactor() > 1.0f, s.large) << where;
            const ScreenRect panel = Widget::Of(*hud.EndPanel()).Rect();
            const float point = s.pixelsPerPoint;

            struct Part {
                std::string what;
                ScreenRect r;
            };
            // Buttons enter with their whole box and plain text with its ink. The three offers
            // must go in first, because the check against the panel's edges below takes entries 0
            // to 2.
            std::vector<Part> parts;
            const std::vector<Button*> row = offers->EndOffers();
            ASSERT_EQ(row.size(), 3u) << where;
            for (Button* b : row) {
                ASSERT_TRUE(b->Object().ActiveInHierarchy()) << where;
                Text* label = LabelOf(*b);
                ASSERT_NE(label, nullptr);
                const ScreenRect box = Widget::Of(b->Object()).Rect();
                const ScreenRect ink = Ink(*label);
                // The em is the label's font size in pixels at the current scale, so the room
                // asked for grows with the text: at 30 pixels, 15 on each side.
                const float em = static_cast<float>(label->PixelSize(root.Scale()));
                const std::string what = where + ": \"" + label->text + "\" " + Show(ink) + " on " + Show(box);
                // Half an em of button at least each side of the label, and above and below it.
                EXPECT_GE(ink.x0 - box.x0, 0.5f * em) << what;
                EXPECT_GE(box.x1 - ink.x1, 0.5f * em) << what;
                EXPECT_GT(box.Height(), ink.Height()) << what;
                parts.push_back({"\"" + label->text + "\"", box});
            }
            parts.push_back({"Play Again", Widget::Of(hud.PlayAgainButton()->Object()).Rect()});
            parts.push_back({"Main Menu", Widget::Of(hud.MainMenuButton()->Object()).Rect()});
            parts.push_back({"the figures", Ink(*hud.EndStats())});
            parts.push_back({"the headline", Ink(*hud.EndTitle())});
            Text* notice = offers->Notice();
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->text, line);
            // An empty line draws nothing, so it has no place to check.
            if (!line.empty()) {
                const ScreenRect ink = Ink(*notice);
                parts.push_back({"the line", ink});
                // y grows upward, so y0 is the bottom edge: the line stays 6 pixels above the
                // panel's on the phones and 2 on the desktop.
                EXPECT_GE(ink.y0 - panel.y0, 2.0f * point) << where << ": the line off the panel's edge " << Show(ink);
                EXPECT_GE(ink.x0, panel.x0) << where;
                EXPECT_LE(ink.x1, panel.x1) << where;
            }
            // Two points at least between any two of them.
            for (std::size_t i = 0; i < parts.size(); ++i)
                for (std::size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_TRUE(Apart(parts[i].r, parts[j].r, 2.0f * point))
                        << where << ": " << parts[i].what << " " << Show(parts[i].r) << " touches " << parts[j].what
                        << " " << Show(parts[j].r);
            // Only the offers are held to the panel on all four sides; the line was checked above
            // on three.
            for (std::size_t i = 0; i < 3; ++i) {
                const ScreenRect& r = parts[i].r;
                EXPECT_TRUE(r.x0 >= panel.x0 && r.x1 <= panel.x1 && r.y0 >= panel.y0 && r.y1 <= panel.y1)
                    << where << ": " << parts[i].what << " " << Show(r) << " inside " << Show(panel);
            }
        }
    }
    // The designed buttons keep their designed boxes.
    const Widget& again = Widget::Of(hud.PlayAgainButton()->Object());
    // The two buttons mirror each other about the middle, 0.10 to 0.48 and 0.52 to 0.90. The
    // offers have to fit round them, so making room by moving these fails here.
    EXPECT_EQ(again.anchorMin, (Vec2{0.10f, 0.08f}));
    EXPECT_EQ(again.anchorMax, (Vec2{0.48f, 0.30f}));
    const Widget& menu = Widget::Of(hud.MainMenuButton()->Object());
    EXPECT_EQ(menu.anchorMin, (Vec2{0.52f, 0.08f}));
    EXPECT_EQ(menu.anchorMax, (Vec2{0.90f, 0.30f}));
    // Let go of the session while both are still alive.
    keeper.Detach();
}

// A daily garden's end panel names the day under the panel, clear of the
// screen's edges; an ordinary run's panel says nothing of it.
TEST_F(EndPanelOffers, ADailyRunsPanelSaysWhoseDayItWas) {
    struct Case {
        bool daily;
        const char* tag;
    };
    // The ordinary run shows that the tag depends on how the keeper was attached, not merely on a
    // run having ended.
    for (const Case c : {Case{true, "Daily garden of 2026-12-09"}, Case{false, ""}}) {
        GameSession session({}, nullptr, c.daily ? DailyGarden::SeedFor(Day) : 5);
        ReplayKeeper keeper(actions, {}, nullptr);
        if (c.daily) {
            keeper.AttachDaily(session, Day);
            PlayToTheEnd(session, keeper);
        } else {
            keeper.Attach(session);
            // The title gets a frame without input before Enter is pressed on the next, and then
            // half a second of frames brings the game to Playing.
            Frame(session, keeper, Screens[2]);
            Frame(session, keeper, Screens[2], true);  // Enter on the title: PLAY
            for (int i = 0; i < 30; ++i) Frame(session, keeper, Screens[2]);
            ASSERT_EQ(session.Game().gameManager->State(), GameState::Playing);
            // One blow far beyond the hero's health ends the run without a bot; the frame after it
            // lets the game and the keeper take in the death.
            session.Game().hero->Health()->TakeDamage(1.0e6f);
            Frame(session, keeper, Screens[2]);
        }
        ASSERT_EQ(session.Game().gameManager->State(), GameState::GameOver) << c.daily;
        ASSERT_TRUE(keeper.LastRun()) << c.daily;
        RunOffers* offers = OffersOf(session);
        ASSERT_NE(offers, nullptr);
        for (const Screen& s : Screens) {
            Frame(session, keeper, s);
            const std::string where = std::string(s.name) + (c.daily ? ", daily" : ", ordinary");
            Text* tag = offers->DailyTag();
            ASSERT_NE(tag, nullptr);
            // The tag exists after an ordinary run as well, only switched off, so its being active
            // is what tells the two apart.
            EXPECT_EQ(tag->Object().ActiveInHierarchy(), c.daily) << where;
            if (!c.daily) continue;
            EXPECT_EQ(tag->text, c.tag) << where;
            const ScreenRect panel = Widget::Of(*session.Game().hud->EndPanel()).Rect();
            // The tag's text sits in a parent box; the box is placed against the panel, and the
            // ink is measured against the box.
            const ScreenRect box = Widget::Of(*tag->Object().Parent()).Rect();
            const ScreenRect ink = Ink(*tag);
            const ScreenRect safe = session.Game().uiRoot->Bounds();
            // With y growing upward, under the panel means the box's top is no higher than the
            // panel's bottom.
            EXPECT_LE(box.y1, panel.y0) << where << ": under the panel " << Show(box);
            EXPECT_GE(box.y0, safe.y0) << where;
            // Half an em is the room for both sides together, a quarter each when centred: 300
            // pixels of text at an em of 24 needs a box of at least 312.
            EXPECT_LE(ink.x1 - ink.x0 + 0.5f * static_cast<float>(tag->PixelSize(session.Game().uiRoot->Scale())),
                      box.Width())
                << where << ": room round its text " << Show(ink) << " in " << Show(box);
            EXPECT_LT(ink.Height(), box.Height()) << where;
        }
        keeper.Detach();
    }
}
