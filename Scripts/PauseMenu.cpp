/*
 * Builds the pause button, the pause panel and the quit question once, at creation, and from then
 * on mainly switches those objects on and off. Pause and resume presses go to GameManager, whose
 * state decides whether the button shows; Show and Hide then bring the panels in line. The quit
 * question is opened and closed from within this class. Every piece is held through a Ref and
 * fetched again at each use, so one that has gone is skipped.
 */
#include "Scripts/PauseMenu.h"

#include <algorithm>

#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/SettingsMenu.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {
constexpr int TitleSize = 64;
constexpr int HintSize = 26;
constexpr int ButtonSize = 36;
constexpr int QuestionSize = 34;
// Every button here is at least a thumb's size.
constexpr float ThumbPoints = 44.0f;

// Hands the same button back so that the call can wrap MakeButton in one expression; the caller
// still has to place it.
Button* ThumbSized(Button* button) {
    Widget::Of(button->Object()).minTargetPoints = ThumbPoints;
    return button;
}


// A plain function with no captures, so the click, the back press and the pause press can all
// share it.
void PauseGame() {
    if (GameManager* gm = GameManager::Instance()) gm->Pause();
}

void ResumeGame() {
    if (GameManager* gm = GameManager::Instance()) gm->Resume();
}

// A dimmer over the whole screen that takes every press, with a cream box in it.
SceneObject* MakeDimmedBox(SceneObject& parent, const char* name, Vec2 boxMin, Vec2 boxMax) {
    // The dimmer is the parent and the box its child. Callers get the box to fill, and reach the
    // dimmer through box->Parent() when both must be switched together.
    SceneObject* dim = MakeScreenPanel(parent, name, SpriteFactory::Solid(PauseMenu::DimColor));
    SceneObject* box = parent.GetScene().CreateObject("Box", dim);
    Place(*box, boxMin, boxMax);
    Image* bg = box->AddBehaviour<Image>();
    bg->sprite = SpriteFactory::RoundedRect(SpriteFactory::Cream, 128, 128, 0.08f);
    bg->type = ImageType::Sliced;
    return box;
}

}  // namespace

void PauseMenu::Awake() { Build(); }

void PauseMenu::Build() {
    Widget::Of(Object()).Stretch();
    BuildPauseButton();
    BuildPanel();
    BuildQuitPanel();
    // Comes after the panels are built, because it switches them off through their Refs. It may
    // also switch the button on, so the next line turns that off again and leaves it to
    // LateUpdate.
    Hide();
    if (SceneObject* button = inPlay.Get()) button->SetActive(false);
}

void PauseMenu::BuildPauseButton() {
    SceneObject* root = GetScene().CreateObject("InPlay", &Object());
    inPlay = root;
    Widget::Of(*root).Stretch();
    // In play the arrow keys walk: only the pause and back presses come here.
    auto* focus = root->AddBehaviour<FocusGroup>();
    focus->navigable = false;
    focus->onBack.Add(this, PauseGame);
    focus->onPause.Add(this, PauseGame);

    SceneObject* obj = GetScene().CreateObject("PauseButton", root);
    Widget& w = Widget::Of(*obj);
    w.SetAnchors(PauseButtonCorner, PauseButtonCorner);
    w.SetSize(PauseButtonSize);
    // Half the size back from the anchor, here -32 and -32, so the button's top-right corner and
    // not its middle lies on PauseButtonCorner.
    w.anchoredPosition = {-PauseButtonSize.x * 0.5f, -PauseButtonSize.y * 0.5f};
    // At least a thumb's size from its corner, and across at the top left
    // while the stick's strip is on the right.
    Widget::Of(*root).arrange = [button = Ref<Widget>(&w)](const UIRoot& ui, const ScreenRect&) {
        Widget* b = button.Get();
        // The scale is a divisor below; written this way the test also turns away a scale that is
        // not a number.
        if (!b || !(ui.Scale() > 0.0f)) return;
        // Points to pixels to UI units: at 2 pixels per point and a scale of 1, 44 points make 88
        // units and the button grows from 64 to 88; at a scale of 2 they make 44 and it stays 64.
        const float least = ThumbPoints * ui.PixelsPerPoint() / ui.Scale();
        const Vec2 size{std::max(PauseButtonSize.x, least), std::max(PauseButtonSize.y, least)};
        const bool left = GameSettings::StickOnRight();
        // Mirrored across the screen's middle: 0.98 becomes 0.02, at the same height.
        const Vec2 corner = left ? Vec2{1.0f - PauseButtonCorner.x, PauseButtonCorner.y} : PauseButtonCorner;
        b->SetAnchors(corner, corner);
        b->SetSize(size);
        // The sideways offset changes sign with the side, so the button extends inwards from its
        // corner either way.
        b->anchoredPosition = {(left ? 0.5f : -0.5f) * size.x, -0.5f * size.y};
        b->minTargetPoints = ThumbPoints;
    };
    Image* bg = obj->AddBehaviour<Image>();
    bg->sprite = SpriteFactory::RoundedRect(ButtonColor, 64, 64, 0.3f);
    bg->type = ImageType::Sliced;
    Button* button = obj->AddBehaviour<Button>();
    button->onClick.Add(this, PauseGame);
    pauseButton = button;
    // The bars span 0.28 to 0.42 and 0.58 to 0.72, even about the button's middle.
    for (float x : {0.28f, 0.58f}) {
        SceneObject* bar = GetScene().CreateObject("Bar", obj);
        Place(*bar, {x, 0.24f}, {x + 0.14f, 0.76f});
        Image* img = bar->AddBehaviour<Image>();
        img->sprite = SpriteFactory::Solid(SpriteFactory::Cream);
        // Otherwise a bar would take the press meant for the button under it.
        img->hitTarget = false;
    }
}

void PauseMenu::BuildPanel() {
    using SF = SpriteFactory;
    SceneObject* box = MakeDimmedBox(Object(), "PausePanel", {0.33f, 0.14f}, {0.67f, 0.86f});
    panel = box->Parent();

    Text* title = UIHelper::MakeText(*box, "Paused", TitleSize, SF::InkDark, TextAnchor::MiddleCenter);
    title->fontStyle = FontStyle::Bold;
    Place(title->Object(), {0.05f, 0.80f}, {0.95f, 0.96f});
    Text* tip = UIHelper::MakeText(*box, "Tap Resume to play on", HintSize, SF::InkDark, TextAnchor::MiddleCenter);
    Place(tip->Object(), {0.04f, 0.70f}, {0.96f, 0.80f});
    hint = tip;

    Button* resume = ThumbSized(UIHelper::MakeButton(*box, "Resume", ButtonSize, SF::SunYellow, ResumeGame));
    Place(resume->Object(), {0.12f, 0.50f}, {0.88f, 0.66f});
    Button* settings = ThumbSized(UIHelper::MakeButton(*box, "Settings", ButtonSize, SF::SkyBlue, [this] {
        // The menu is looked up at the press, so settingsMenu may be assigned after this panel is
        // built.
        if (SettingsMenu* menu = settingsMenu.Get()) menu->Show(true);
    }));
    Place(settings->Object(), {0.12f, 0.29f}, {0.88f, 0.45f});
    Button* quit =
        ThumbSized(UIHelper::MakeButton(*box, "Quit run", ButtonSize, SF::PetalPink, [this] { ShowQuitPanel(true); }));
    Place(quit->Object(), {0.12f, 0.08f}, {0.88f, 0.24f});

    auto* focus = panel->AddBehaviour<FocusGroup>();
    focus->first = resume;
    focus->onBack.Add(this, ResumeGame);
    focus->onPause.Add(this, ResumeGame);
}

void PauseMenu::BuildQuitPanel() {
    using SF = SpriteFactory;
    SceneObject* box = MakeDimmedBox(Object(), "QuitPanel", {0.14f, 0.30f}, {0.86f, 0.70f});
    quitPanel = box->Parent();

    Text* question = UIHelper::MakeText(*box, "Quit this run? Your coins are kept.", QuestionSize, SF::InkDark,
                                        TextAnchor::MiddleCenter);
    Place(question->Object(), {0.04f, 0.55f}, {0.96f, 0.92f});
    Button* quit = ThumbSized(UIHelper::MakeButton(*box, "Quit", ButtonSize, SF::PetalPink, [] {
        if (GameManager* gm = GameManager::Instance()) gm->QuitRun();
    }));
    Place(quit->Object(), {0.08f, 0.10f}, {0.46f, 0.42f});
    Button* keep = ThumbSized(
        UIHelper::MakeButton(*box, "Keep playing", ButtonSize, SF::SunYellow, [this] { ShowQuitPanel(false); }));
    Place(keep->Object(), {0.54f, 0.10f}, {0.92f, 0.42f});

    auto* focus = quitPanel->AddBehaviour<FocusGroup>();
    focus->first = keep;
    // Back only returns to the pause panel, which stays on beneath, while the pause press resumes
    // the game outright.
    focus->onBack.Add(this, [this] { ShowQuitPanel(false); });
    focus->onPause.Add(this, ResumeGame);
}

void PauseMenu::ShowQuitPanel(bool show) {
    if (SceneObject* p = quitPanel.Get()) p->SetActive(show);
}

void PauseMenu::Show(bool away) {
    if (SceneObject* button = inPlay.Get()) button->SetActive(false);
    // A pause starts at the panel itself, even if the question was left open.
    ShowQuitPanel(false);
    if (Text* tip = hint.Get()) tip->Object().SetActive(away);
    if (SceneObject* p = panel.Get()) p->SetActive(true);
}

void PauseMenu::Hide() {
    ShowQuitPanel(false);
    if (SceneObject* p = panel.Get()) p->SetActive(false);
    // Settings opened from elsewhere are left alone.
    if (SettingsMenu* menu = settingsMenu.Get(); menu && menu->OpenedFromPause()) menu->Hide();
    GameManager* gm = GameManager::Instance();
    // If the game still counts as paused at this point, the button stays off until LateUpdate sees
    // the change.
    if (SceneObject* button = inPlay.Get()) button->SetActive(gm && gm->State() == GameState::Playing && !gm->Paused());
}

bool PauseMenu::IsShown() const {
    const SceneObject* p = panel.Get();
    return p && p->ActiveSelf();
}

void PauseMenu::LateUpdate() {
    // The button follows the run: shown in play, gone on the draft, the end
    // panel and the title screen.
    GameManager* gm = GameManager::Instance();
    const bool inRun = gm && gm->State() == GameState::Playing && !gm->Paused();
    // Compares first, so SetActive is called only when the state has really changed.
    if (SceneObject* button = inPlay.Get(); button && button->ActiveSelf() != inRun) button->SetActive(inRun);
}
