#pragma once
// A scene for the game's screens on their own: an in-memory store, a UI root
// and a headless host at 1280 x 720, with the built-in font so text layout is
// the same on every machine. Screens are added under the root (or under any
// widget) and pressed through the pointer, as a player presses them.

#include <string>

#include "platform/compose/GameComposition.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "support/SceneStepper.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"
#include "tools/sim/ScreenPoints.h"

class ScreenScene {
public:
    static constexpr int Width = 1280;
    static constexpr int Height = 720;

    ScreenScene() {
        ResetGameStatics();
        Preferences::SetCurrent(&store);
        FontLibrary::SetDefault(FontLibrary::BuiltIn());
        uiObject = scene.CreateObject("UIRoot");
        root = uiObject->AddBehaviour<UIRoot>();
        host.BaseInput().screenWidth = Width;
        host.BaseInput().screenHeight = Height;
        scene.MutableInput().screenWidth = Width;
        scene.MutableInput().screenHeight = Height;
    }
    ~ScreenScene() { Preferences::SetCurrent(nullptr); }
    ScreenScene(const ScreenScene&) = delete;
    ScreenScene& operator=(const ScreenScene&) = delete;

    // A screen behaviour on a new object under `parent` (the UI root when null).
    template <class T>
    T* AddScreen(const std::string& name, SceneObject* parent = nullptr) {
        return scene.CreateObject(name, parent ? parent : uiObject)->AddBehaviour<T>();
    }

    // The widget's rectangle on screen after a fresh layout.
    ScreenRect RectOf(SceneObject& obj) {
        root->Layout(Width, Height);
        return Widget::Of(obj).Rect();
    }

    // A mouse press at `down`, held while moving to `up`, released there: one
    // frame each.
    void Drag(Vec2 down, Vec2 up) {
        int stage = 0;
        host.SetScript([&](std::uint64_t, InputSnapshot& in) {
            in.mousePresent = true;
            if (stage == 0) {
                in.mousePosition = down;
                in.mouseDown = in.mouseHeld = true;
            } else if (stage == 1) {
                in.mousePosition = up;
                in.mouseHeld = true;
            } else {
                in.mousePosition = up;
                in.mouseUp = true;
            }
        });
        for (stage = 0; stage < 3; ++stage) host.Step();
        host.SetScript({});
    }
    // A press and release at one point.
    void Click(Vec2 at) { Drag(at, at); }
    // A finger: down at `down`, lifted at `up` (or cancelled).
    void Touch(Vec2 down, Vec2 up, bool cancel = false) {
        int stage = 0;
        host.SetScript([&](std::uint64_t, InputSnapshot& in) {
            ::Touch t;
            t.fingerId = 3;
            t.phase = stage == 0 ? TouchPhase::Began : (cancel ? TouchPhase::Canceled : TouchPhase::Ended);
            t.position = stage == 0 ? down : up;
            in.touches.push_back(t);
        });
        for (stage = 0; stage < 2; ++stage) host.Step();
        host.SetScript({});
    }

    MemoryPreferences store;
    Scene scene;
    SceneStepper host{scene};
    SceneObject* uiObject = nullptr;
    UIRoot* root = nullptr;
};
