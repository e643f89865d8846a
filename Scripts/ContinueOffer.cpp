/*
 * Adds a resume button and a confirming question to the title, both driven by one number, the kept
 * room, where 0 means no offer. Attach() has to run first, since it stores the title and builds
 * the widgets that Offer() and Withdraw() then switch, relabel and move. Choices leave as events,
 * and only the new-run answer starts a run from here.
 */
#include "Scripts/ContinueOffer.h"

#include "Scripts/GameManager.h"
#include "Scripts/MainMenu.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace {

constexpr int ContinueSize = 40;
constexpr int QuestionSize = 32;
constexpr int AnswerSize = 30;
// PLAY's own box on the title, and where it goes while Continue is above it.
constexpr Vec2 PlayMin{0.34f, 0.26f};
constexpr Vec2 PlayMax{0.66f, 0.42f};
// The top edge, 0.295, stays 0.01 under Continue's lower edge at 0.305; in its own box PLAY
// reaches up to 0.42 and would overlap it.
constexpr Vec2 PlayBelowMin{0.38f, 0.205f};
constexpr Vec2 PlayBelowMax{0.62f, 0.295f};

std::string QuestionFor(int room) {
    return "Start a new run? The run in Room " + std::to_string(room) + " ends and its coins are kept.";
}

FocusGroup* TitleFocus(MainMenu* menu) {
    SceneObject* panel = menu ? menu->Panel() : nullptr;
    return panel ? panel->GetBehaviour<FocusGroup>() : nullptr;
}

}  // namespace

void ContinueOffer::Attach(MainMenu& title) {
    using SF = SpriteFactory;
    menu = &title;
    SceneObject* panel = title.Panel();
    if (!panel) return;
    Button* resume = UIHelper::MakeButton(*panel, "Continue", ContinueSize, SF::SunYellow,
                                          [this] { ContinueChosen.Invoke(); });
    resume->Object().SetName("ContinueButton");
    Place(resume->Object(), {0.30f, 0.305f}, {0.70f, 0.445f});
    resume->Object().SetActive(false);
    continueButton = resume;
    // False lets PLAY go on as usual when no run is kept; true reports that the question has taken
    // over the press.
    title.beforePlay = [this] {
        if (!Offered()) return false;
        Ask();
        return true;
    };

    Widget::Of(Object()).Stretch();
    SceneObject* dim = MakeScreenPanel(Object(), "NewRunQuestion", SF::Solid(PauseMenu::DimColor));
    question = dim;
    SceneObject* box = GetScene().CreateObject("Box", dim);
    Place(*box, {0.14f, 0.30f}, {0.86f, 0.70f});
    Image* bg = box->AddBehaviour<Image>();
    bg->sprite = SF::RoundedRect(SF::Cream, 128, 128, 0.08f);
    bg->type = ImageType::Sliced;
    // The room here is only a filler: Ask() refuses until Offer() has set a real room and
    // rewritten this text.
    Text* text = UIHelper::MakeText(*box, QuestionFor(1), QuestionSize, SF::InkDark, TextAnchor::MiddleCenter);
    Place(text->Object(), {0.04f, 0.55f}, {0.96f, 0.92f});
    questionText = text;
    // The order matters: listeners of NewRunChosen still see the kept room in Room(), Withdraw()
    // then sets it to 0, and the new run starts last, with the title already restored.
    Button* fresh = UIHelper::MakeButton(*box, "New run", AnswerSize, SF::PetalPink, [this] {
        CloseQuestion();
        NewRunChosen.Invoke();
        Withdraw();
        if (GameManager* gm = GameManager::Instance()) gm->StartRun();
    });
    Place(fresh->Object(), {0.08f, 0.10f}, {0.46f, 0.42f});
    // Carrying on closes the question but leaves the offer standing; it ends with Withdraw(), or
    // with Offer() given a room below 1.
    Button* carryOn = UIHelper::MakeButton(*box, "Continue", AnswerSize, SF::SunYellow, [this] {
        CloseQuestion();
        ContinueChosen.Invoke();
    });
    Place(carryOn->Object(), {0.54f, 0.10f}, {0.92f, 0.42f});
    // Keys and pads: the focus starts on carrying on, Escape or B is "not now".
    auto* focus = dim->AddBehaviour<FocusGroup>();
    focus->first = carryOn;
    focus->onBack.Add(this, [this] { CloseQuestion(); });
    dim->SetActive(false);
}

// May be called again with another room: the labels are rewritten and the same widgets reused.
// Zero or a negative room withdraws the offer, so the stored room is never negative.
void ContinueOffer::Offer(int keptRoom) {
    if (keptRoom < 1) {
        Withdraw();
        return;
    }
    room = keptRoom;
    MainMenu* title = menu.Get();
    if (Button* resume = continueButton.Get()) {
        resume->Object().SetActive(true);
        for (SceneObject* child : resume->Object().Children())
            if (Text* label = child->GetBehaviour<Text>()) label->text = "Continue \u2014 Room " + std::to_string(room);
        if (FocusGroup* focus = TitleFocus(title)) focus->first = resume;
    }
    if (Button* play = title ? title->PlayButton() : nullptr) Place(play->Object(), PlayBelowMin, PlayBelowMax);
    if (Text* text = questionText.Get()) text->text = QuestionFor(room);
}

// Harmless when nothing is offered. The focus returns to PLAY because Continue, which held it, is
// switched off.
void ContinueOffer::Withdraw() {
    room = 0;
    CloseQuestion();
    MainMenu* title = menu.Get();
    if (Button* resume = continueButton.Get()) resume->Object().SetActive(false);
    if (Button* play = title ? title->PlayButton() : nullptr) {
        Place(play->Object(), PlayMin, PlayMax);
        if (FocusGroup* focus = TitleFocus(title)) focus->first = play;
    }
}

void ContinueOffer::Ask() {
    if (!Offered()) return;
    if (SceneObject* q = question.Get()) q->SetActive(true);
}

void ContinueOffer::CloseQuestion() {
    if (SceneObject* q = question.Get()) q->SetActive(false);
}
