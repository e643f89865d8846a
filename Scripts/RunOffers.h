#pragma once
// What a host offers around a run besides the designed screens: on the end
// panel "Watch replay", "See the last moments" (after a loss) and "Save
// replay" or "Share run", with a line for what came of it ("Saved: ...",
// "Link copied"); on the title "Daily garden" and the day's line. A host that
// does not add it (the simulator, the tests) has the designed screens alone.
//
// The buttons sit in space the designed panels leave free, so every designed
// button keeps its place and no designed press lands on them. What a press
// does is the host's (each action may be left empty: its button is not made).

#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class Button;
class HUD;
class MainMenu;
class Text;

class RunOffers : public Behaviour {
public:
    struct Actions {
        std::function<void()> watch;         // "Watch replay"
        std::function<void()> lastMoments;   // "See the last moments"
        std::function<void()> keep;          // "Save replay" / "Share run"
        std::string keepLabel = "Save replay";
        std::function<void()> daily;         // "Daily garden"
    };

    // Adds the buttons to the end panel and the title; call once.
    void Offer(HUD& hud, MainMenu& menu, Actions actions);

    // The end panel's line under the offers ("" hides it).
    void SetNotice(const std::string& line);
    // The title's daily line ("Today: Room 4 · 31 coins · Bot reached Room 6").
    void SetDailyLine(const std::string& line);
    // Whether the run that just ended can be offered at all (a record exists).
    void SetRunKept(bool kept);

    Text* Notice() const { return notice.Get(); }
    Text* DailyLine() const { return dailyLine.Get(); }
    Button* DailyButton() const { return dailyButton.Get(); }

protected:
    void LateUpdate() override;

private:
    // The day's line, one line wide, centred under "Daily garden" and moved
    // in from the safe area's edges as far as it has to be.
    void CentreDailyLine();

    Actions actions;
    Ref<Button> dailyButton;
    Ref<Button> watchButton;
    Ref<Button> momentsButton;
    Ref<Button> keepButton;
    Ref<Text> notice;
    Ref<Text> dailyLine;
    bool runKept = false;
};
