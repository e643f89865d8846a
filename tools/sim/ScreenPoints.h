#pragma once
// Where the game's buttons and cards are on screen, so tests and the simulator's
// bot can press them the way a player does: through the pointer, at the
// widget's laid-out position, rather than by calling the game directly.
//
//   std::optional<Vec2> play = screens::FindButtonCenter(scene, "PLAY");
//   screens::Tapper tap;            // kept across frames
//   tap.Queue(*play);               // this frame: press; next frame: release
//   tap.Fill(input);                // inside the host's input script
//
// Positions are screen pixels from the bottom-left, for the screen size of
// the scene's current input (HeadlessHost's base input is 1280 x 720). Only a
// point that a press would really deliver to the widget is returned: the
// widget is active, no hit target drawn over it (an open end panel or
// draft) takes the press first, and its screen has settled (a screen that has
// just come up takes no press for UIRoot::SettleSeconds).

#include <optional>
#include <string_view>

#include "platform/core/InputSnapshot.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace screens {

// The scene's UI root, laid out for the current input's screen size.
inline UIRoot* LaidOutRoot(Scene& scene) {
    UIRoot* root = scene.FindBehaviour<UIRoot>();
    if (!root) return nullptr;
    const InputSnapshot& in = scene.Input();
    root->Layout(in.screenWidth, in.screenHeight);
    return root;
}

namespace detail {

inline bool HasLabel(const SceneObject& buttonObject, std::string_view label) {
    for (const SceneObject* child : buttonObject.Children()) {
        const Text* text = child->GetBehaviour<Text>();
        if (text && text->text == label) return true;
    }
    return false;
}

// The centre of `obj`'s widget when a press there reaches `button`.
inline std::optional<Vec2> PressableCenter(UIRoot& root, const SceneObject& obj, const Button* button) {
    if (!obj.ActiveInHierarchy()) return std::nullopt;
    const Widget* w = obj.GetBehaviour<Widget>();
    if (!w) return std::nullopt;
    const Vec2 c = w->Rect().Center();
    if (root.ButtonAt(c) != button || (button && !root.Settled(*button))) return std::nullopt;
    return c;
}

}  // namespace detail

// The centre of the first pressable button whose label reads `label`
// ("PLAY", "Play Again", "Main Menu"), or nothing when none is.
inline std::optional<Vec2> FindButtonCenter(Scene& scene, std::string_view label) {
    UIRoot* root = LaidOutRoot(scene);
    if (!root) return std::nullopt;
    std::optional<Vec2> found;
    scene.ForEachBehaviour<Button>([&](Button& b) {
        if (found || !detail::HasLabel(b.Object(), label)) return;
        found = detail::PressableCenter(*root, b.Object(), &b);
    });
    return found;
}

// The centre of the first pressable button on an object named `name` (the
// draft's "DraftCard0" .. "DraftCard2"), or nothing when none is.
inline std::optional<Vec2> FindNamedButtonCenter(Scene& scene, std::string_view name) {
    UIRoot* root = LaidOutRoot(scene);
    if (!root) return std::nullopt;
    std::optional<Vec2> found;
    scene.ForEachBehaviour<Button>([&](Button& b) {
        if (found || b.Object().Name() != name) return;
        found = detail::PressableCenter(*root, b.Object(), &b);
    });
    return found;
}

// One mouse click spread over two frames, as a player's is: the press in the
// frame after Queue, the release in the frame after that.
class Tapper {
public:
    void Queue(Vec2 at) {
        point = at;
        stage = Stage::Press;
    }
    bool Busy() const { return stage != Stage::Idle; }

    // Call once per frame from the input script.
    void Fill(InputSnapshot& input) {
        switch (stage) {
            case Stage::Idle: return;
            case Stage::Press:
                input.mousePresent = true;
                input.mousePosition = point;
                input.mouseDown = true;
                input.mouseHeld = true;
                stage = Stage::Release;
                return;
            case Stage::Release:
                input.mousePresent = true;
                input.mousePosition = point;
                input.mouseHeld = false;
                input.mouseUp = true;
                stage = Stage::Idle;
                return;
        }
    }

private:
    enum class Stage { Idle, Press, Release };
    Vec2 point{};
    Stage stage = Stage::Idle;
};

}  // namespace screens
