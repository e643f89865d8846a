#include "Scripts/RunOffers.h"

#include "Scripts/GameManager.h"
#include "Scripts/HUD.h"
#include "Scripts/MainMenu.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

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
            ::Offer(*title, "Daily garden", SF::SunYellow, actions.daily, {0.70f, 0.29f}, {0.93f, 0.39f});
        Text* line = UIHelper::MakeText(*title, "", LineSize, SF::InkDark, TextAnchor::MiddleCenter);
        line->hitTarget = false;
        Place(line->Object(), {0.52f, 0.205f}, {0.99f, 0.27f});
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
}
