#pragma once
// What shows over a run being played again: "Replay" at the top of the
// screen, and along the bottom a strip with "Back", pause or play, the three
// speeds, the position bar and the time. Once the run has ended, its end
// panel offers "Watch again" and "Back" where the player's own has "Play
// Again" and "Main Menu". It only shows: nothing in it takes a press in the
// replayed game (the presses there are the recorded ones), and the host that
// plays the replay reads the player's clicks against ZoneAt() and
// EndButtonAt(). While keys or a pad work it, a focus ring like the rest of
// the interface's marks what confirm presses.

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/ScreenRect.h"

class Button;
class Image;
class SceneObject;
class Text;
class UIRoot;

class ReplayBar : public Behaviour {
public:
    enum class Zone { None, Back, Pause, Speed1, Speed2, Speed4, Bar, WatchAgain, Leave };

    // Builds the strip under `root`; `title` is the top line ("Replay", or
    // "Replay · the last moments"). The end panel's two buttons go on
    // `endPanel` in the boxes of `left` and `right` (its designed buttons,
    // which the replay hides); none without a panel.
    void Build(UIRoot& root, const std::string& title, SceneObject* endPanel = nullptr, Button* left = nullptr,
               Button* right = nullptr);
    // What the strip shows now: the position (0..1), the time line, the speed
    // (times as fast as it was played) and whether playback is paused. At a
    // speed none of the keys has (the last moments' half speed) no key is lit
    // and the time line says it: "0:07 / 0:09 · 0.5×".
    void Show(float position, const std::string& timeLine, double speed, bool paused);
    // The verdict line under the title ("Verified: Room 7 · 41 coins · 3:12").
    void SetVerdict(const std::string& line);
    // Also ring a point of the screen (the last moments: who dealt the blow).
    void Ring(bool on, Vec2 screenFraction);
    bool RingShown() const;
    // The end panel's "Watch again" and "Back", shown or not.
    void ShowEndButtons(bool shown);
    // Which of them a pixel is on, as of the last layout (None when hidden).
    Zone EndButtonAt(Vec2 pixel) const;
    // The focus ring round Pause, WatchAgain or Leave, shown or not.
    void Focus(Zone on, bool shown);
    Zone Focused() const { return focused; }
    bool FocusShows() const { return focusShows; }
    // A key's or end button's rectangle as of the last layout (empty for none).
    ScreenRect RectOf(Zone zone) const;

    // Which part of the strip a point is in, as fractions of the screen from
    // its lower-left; for the bar, `along` is where on it (0..1).
    static Zone ZoneAt(Vec2 screenFraction, float* along = nullptr);

    // The speed whose key is lit (1, 2 or 4), 0 when none is.
    int LitSpeed() const;
    // The time line as shown.
    std::string TimeText() const;

private:
    static Rgba HUDShade();
    // Lays the focus ring round its key, at the layout's scale.
    void ArrangeRing(const UIRoot& root, const ScreenRect& layer);

    Ref<Image> fill;
    Ref<Text> timeText;
    Ref<Text> pauseLabel;
    Ref<Text> verdict;
    Ref<Text> heading;
    Ref<Image> speedMarks[3];
    Ref<Image> ring;
    Ref<Image> pauseKey;
    Ref<Button> againButton;
    Ref<Button> leaveButton;
    Ref<SceneObject> focusRing;
    Zone focused = Zone::Pause;
    bool focusShows = false;
};
