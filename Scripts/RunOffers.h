#pragma once
// What a host offers around a run besides the designed screens: on the end
// panel "Watch replay", "See the last moments" (after a loss) and "Save
// replay" or "Share run", with a line for what came of it ("Saved: ...",
// "Link copied"); on the title "Daily garden" and the day's line. A host that
// does not add it (the simulator, the tests) has the designed screens alone.
//
// The buttons sit in space the designed panels leave free, so every designed
// button keeps its place and no designed press lands on them. On the end
// panel they are laid out at every layout for the text size in use: each
// offer as wide as its label and a margin each side, the row centred between
// the figures and the designed buttons, and the line under the designed
// buttons where it fits there, else between them and the row, so nothing
// touches at any size. A daily garden's run says so in a tag under the panel
// ("Daily garden of 2026-12-26"). What a press does is the host's (each
// action may be left empty: its button is not made).

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class Button;
class HUD;
class MainMenu;
class SceneObject;
class Text;
class UIRoot;
struct ScreenRect;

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
    // The end panel's tag for a daily garden's run ("" hides it).
    void SetDailyTag(const std::string& line);

    // Margins round the end panel's offers and lines, in ems of their text.
    static constexpr float OfferPadding = 0.8f;  // inside an offer, each side of its label
    static constexpr float OfferGap = 0.6f;      // between two offers, and round the row and the line

    Text* Notice() const { return notice.Get(); }
    Text* DailyLine() const { return dailyLine.Get(); }
    Button* DailyButton() const { return dailyButton.Get(); }
    Text* DailyTag() const { return dailyTagText.Get(); }
    // The end panel's offers that are made, left to right.
    std::vector<Button*> EndOffers() const;

protected:
    void LateUpdate() override;

private:
    // The day's line, one line wide, centred under "Daily garden" and moved
    // in from the safe area's edges as far as it has to be.
    void CentreDailyLine();
    // The end panel's row, line and tag, for a layout at `root`'s scale in
    // the panel's rectangle `panel`.
    void ArrangeEndPanel(const UIRoot& root, const ScreenRect& panel);

    Actions actions;
    Ref<Button> dailyButton;
    Ref<Button> watchButton;
    Ref<Button> momentsButton;
    Ref<Button> keepButton;
    Ref<Text> notice;
    Ref<Text> dailyLine;
    Ref<SceneObject> dailyTag;
    Ref<Text> dailyTagText;
    Ref<HUD> hud;
    bool runKept = false;
};
