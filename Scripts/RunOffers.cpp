#include "Scripts/RunOffers.h"

#include <algorithm>

#include "Scripts/GameManager.h"
#include "Scripts/HUD.h"
#include "Scripts/MainMenu.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

using SF = SpriteFactory;
constexpr int OfferSize = 24;
constexpr int LineSize = 21;

Button* Offer(SceneObject& parent, const char* label, Rgba colour, std::function<void()> action, Vec2 min, Vec2 max) {
    Button* b = UIHelper::MakeButton(parent, label, OfferSize, colour, std::move(action));
    Place(b->Object(), min, max);
    return b;
}

}  // namespace

void RunOffers::Offer(HUD& hud, MainMenu& menu, Actions given) {
    actions = std::move(given);
    // Between the figures and the designed buttons of the end panel.
    if (SceneObject* end = hud.EndPanel()) {
        if (actions.watch)
            watchButton = ::Offer(*end, "Watch replay", SF::SkyBlue, actions.watch, {0.06f, 0.315f}, {0.34f, 0.40f});
        if (actions.lastMoments)
            momentsButton = ::Offer(*end, "See the last moments", SF::SkyBlue, actions.lastMoments, {0.36f, 0.315f},
                                    {0.64f, 0.40f});
        if (actions.keep)
            keepButton = ::Offer(*end, actions.keepLabel.c_str(), SF::GrassGreen, actions.keep, {0.66f, 0.315f},
                                 {0.94f, 0.40f});
        Text* line = UIHelper::MakeText(*end, "", LineSize, SF::InkDark, TextAnchor::MiddleCenter);
        line->hitTarget = false;
        Place(line->Object(), {0.05f, 0.005f}, {0.95f, 0.075f});
        notice = line;
    }
    // Right of PLAY, above the record line.
    if (SceneObject* title = menu.Panel()) {
        if (actions.daily)
            dailyButton = ::Offer(*title, "Daily garden", SF::SunYellow, actions.daily, {0.70f, 0.29f}, {0.93f, 0.39f});
        Text* line = UIHelper::MakeText(*title, "", LineSize, SF::InkDark, TextAnchor::MiddleCenter);
        line->hitTarget = false;
        line->horizontalOverflow = HorizontalOverflow::Overflow;
        // Under the button until the line is measured (CentreDailyLine).
        Place(line->Object(), {0.70f, 0.205f}, {0.93f, 0.27f});
        dailyLine = line;
    }
}

void RunOffers::SetNotice(const std::string& line) {
    if (Text* t = notice.Get()) t->text = line;
}

void RunOffers::SetDailyLine(const std::string& line) {
    if (Text* t = dailyLine.Get()) t->text = line;
}

void RunOffers::SetRunKept(bool kept) { runKept = kept; }

void RunOffers::LateUpdate() {
    const GameManager* gm = GameManager::Instance();
    const bool lost = gm && gm->State() == GameState::GameOver;
    if (Button* b = watchButton.Get()) b->Object().SetActive(runKept);
    if (Button* b = keepButton.Get()) b->Object().SetActive(runKept);
    if (Button* b = momentsButton.Get()) b->Object().SetActive(runKept && lost);
    CentreDailyLine();
}

void RunOffers::CentreDailyLine() {
    Text* line = dailyLine.Get();
    Button* button = dailyButton.Get();
    SceneObject* panel = line ? line->Object().Parent() : nullptr;
    const UIRoot* root = line ? UIRoot::Above(line->Object()) : nullptr;
    if (!line || !button || !panel || !root) return;
    Widget& box = Widget::Of(line->Object());
    const ScreenRect under = Widget::Of(button->Object()).Rect();
    const ScreenRect safe = root->Bounds();
    // What the panel's children are placed in: a panel that bleeds past the
    // safe area to the screen's edges still places them inside it.
    ScreenRect parent = Widget::Of(*panel).Rect();
    parent = {std::max(parent.x0, safe.x0), std::max(parent.y0, safe.y0), std::min(parent.x1, safe.x1),
              std::min(parent.y1, safe.y1)};
    if (!(parent.Width() > 0.0f) || !(under.Width() > 0.0f) || line->text.empty()) return;
    // Laid out as it is drawn (the same box and scale), so this costs nothing more.
    const float width = std::min(line->LayoutFor(box.Rect(), box.LayoutScale()).size.x, safe.Width());
    float x0 = under.Center().x - width * 0.5f;
    x0 = std::clamp(x0, safe.x0, safe.x1 - width);
    const float x1 = x0 + width;
    box.anchorMin.x = (x0 - parent.x0) / parent.Width();
    box.anchorMax.x = (x1 - parent.x0) / parent.Width();
}
