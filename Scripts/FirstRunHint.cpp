/*
 * Teaches the controls during room one and retires the lesson after a move followed by a volley.
 * Awake builds a hidden panel with two empty text lines. From then on LateUpdate decides whether
 * it shows, picks the wording from the current input, watches the hero's movement and volley
 * count, and lays out the box. The wording comes before the layout, because the chosen device
 * decides between one line and two.
 */
#include "Scripts/FirstRunHint.h"

#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/PlayerController.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace {
constexpr int LineSize = 34;
constexpr Rgba PanelColor{0.12f, 0.14f, 0.12f, 0.55f};
// The hint's box on the left (mirrored on the right): low in the stick's
// strip, clear of the hero in the middle and of the top strip.
constexpr Vec2 BoxMin{0.04f, 0.16f};
constexpr Vec2 BoxMax{0.54f, 0.36f};
// Less than BoxMin.y, so the lowered box still starts above the bottom edge: 0.16 - 0.14 = 0.02.
constexpr float FixedDrop = 0.14f;
}  // namespace

bool FirstRunHint::Done() { return Preferences::Current().GetInt(DoneKey, 0) == 1; }

void FirstRunHint::Awake() { Build(); }

void FirstRunHint::Build() {
    using SF = SpriteFactory;
    Widget::Of(Object()).Stretch();
    SceneObject* p = GetScene().CreateObject("HintPanel", &Object());
    panel = p;
    Image* bg = p->AddBehaviour<Image>();
    bg->sprite = SF::RoundedRect(PanelColor, 128, 64, 0.3f);
    bg->type = ImageType::Sliced;
    bg->hitTarget = false;
    Text* top = UIHelper::MakeText(*p, "", LineSize, SF::Cream, TextAnchor::MiddleCenter);
    ::Place(top->Object(), {0.04f, 0.5f}, {0.96f, 0.96f});
    first = top;
    Text* bottom = UIHelper::MakeText(*p, "", LineSize, SF::Cream, TextAnchor::MiddleCenter);
    ::Place(bottom->Object(), {0.04f, 0.04f}, {0.96f, 0.5f});
    second = bottom;
    p->SetActive(false);
}

bool FirstRunHint::IsShown() const {
    const SceneObject* p = panel.Get();
    return p && p->ActiveInHierarchy();
}

void FirstRunHint::LateUpdate() {
    SceneObject* p = panel.Get();
    if (!p) return;
    const GameManager* gm = GameManager::Instance();
    const RoomManager* rooms = RoomManager::Instance();
    const bool inRoomOne = gm && gm->State() == GameState::Playing && !gm->Paused() && rooms &&
                           rooms->CurrentRoom() == 1;
    // The kept key is read last, so the store is asked just in room one while the hint is
    // unfinished.
    const bool wanted = !done && inRoomOne && !Done();
    if (wanted) {
        FollowDevice();
        // Moved once, then a volley fired after that: he has both.
        if (const PlayerController* hero = PlayerController::Instance()) {
            if (!moved && hero->IsMoving()) {
                moved = true;
                // Volleys fired before the first move don't count: if 3 were out by then, the
                // fourth ends the hint.
                volleysBeforeStill = hero->VolleysFired();
            }
            if (moved && hero->VolleysFired() > volleysBeforeStill) {
                Finish();
                p->SetActive(false);
                // wanted is still true here, so falling through would switch the panel straight
                // back on.
                return;
            }
        }
        Place();
    }
    // Compares the panel's own flag, not the hierarchy's, so a hidden parent doesn't cause a
    // SetActive call every frame.
    if (p->ActiveSelf() != wanted) p->SetActive(wanted);
}

void FirstRunHint::FollowDevice() {
    const InputSnapshot& in = Input();
    Device now = device;
    // A first guess until something is used; afterwards a frame without input keeps the previous
    // device. Touches outrank the pad, and the pad outranks mouse and keys.
    if (!deviceKnown) now = in.mousePresent ? Device::Keys : Device::Touch;
    if (!in.touches.empty()) now = Device::Touch;
    else if (in.padMoves) now = Device::Pad;
    else if (in.mouseDown || in.axisHorizontal != 0.0f || in.axisVertical != 0.0f) now = Device::Keys;
    deviceKnown = true;
    device = now;
    Text* a = first.Get();
    Text* b = second.Get();
    if (!a || !b) return;
    a->text = device == Device::Touch ? TouchMove : (device == Device::Pad ? PadHint : KeysHint);
    b->text = device == Device::Touch ? TouchShoot : "";
}

// This member hides the free function of the same name, hence the leading :: on the calls that set
// a box.
void FirstRunHint::Place() {
    SceneObject* p = panel.Get();
    if (!p) return;
    // A one-line hint is a wide line; the touch hint sits in the strip.
    const bool right = GameSettings::StickOnRight();
    const bool oneLine = device != Device::Touch;
    const float x0 = oneLine ? 0.08f : BoxMin.x, x1 = oneLine ? 0.92f : BoxMax.x;
    // Under a fixed base, which sits where the hint would.
    const float drop = GameSettings::FixedStick() ? FixedDrop : 0.0f;
    // Touch spans 0.16 to 0.36; one line takes the lower half, 0.16 to 0.26. On the right, touch x
    // 0.04 to 0.54 becomes 0.46 to 0.96.
    const float y0 = BoxMin.y - drop, y1 = (oneLine ? BoxMin.y + 0.5f * (BoxMax.y - BoxMin.y) : BoxMax.y) - drop;
    ::Place(*p, {right ? 1.0f - x1 : x0, y0}, {right ? 1.0f - x0 : x1, y1});
    if (Text* a = first.Get()) ::Place(a->Object(), {0.04f, oneLine ? 0.04f : 0.5f}, {0.96f, 0.96f});
    if (Text* b = second.Get()) b->Object().SetActive(!oneLine);
}

void FirstRunHint::Finish() {
    done = true;
    PreferencesStore& store = Preferences::Current();
    store.SetInt(DoneKey, 1);
    store.Save();
}
