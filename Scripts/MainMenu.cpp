/*
 * Builds the title panel once, in Awake(), and afterwards only switches it on and off and rewrites
 * the record line. Show() refreshes that line before it activates the panel, so the panel never
 * comes back with old numbers. The buttons act through callbacks that look up their targets at the
 * moment of the press.
 */
#include "Scripts/MainMenu.h"

#include <string>

#include "Scripts/GameManager.h"
#include "Scripts/MetaSave.h"
#include "Scripts/SettingsMenu.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace {
constexpr int PanelTexels = 128;
constexpr float PanelCorner = 0.03f;
constexpr int TitleSize = 84;
constexpr int TaglineSize = 28;
constexpr int PlaySize = 44;
constexpr int RecordSize = 24;
constexpr int SettingsSize = 28;
// The button spans x 0.83 to 0.97 while the title's box reaches 0.95, so the two boxes overlap.
// Only the centred name inside the title's box stays clear of it; a longer name or a larger title
// size needs checking against this corner.
constexpr Vec2 SettingsMin{0.83f, 0.785f};
constexpr Vec2 SettingsMax{0.97f, 0.87f};
constexpr float ThumbPoints = 44.0f;

}  // namespace

void MainMenu::Awake() { Build(); }

void MainMenu::Build() {
    using SF = SpriteFactory;
    SceneObject* p =
        MakeScreenPanel(Object(), "MenuPanel", SF::RoundedRect(PanelColor, PanelTexels, PanelTexels, PanelCorner));
    panel = p;

    Text* title = UIHelper::MakeText(*p, "MOSSGLADE", TitleSize, SF::SunYellow, TextAnchor::MiddleCenter);
    title->fontStyle = FontStyle::Bold;
    Place(title->Object(), {0.05f, 0.66f}, {0.95f, 0.88f});

    Text* tagline = UIHelper::MakeText(
        *p, "Tobble the sprout knight defends the garden.\nMove to dodge \u2014 stand still to shoot!", TaglineSize,
        SF::InkDark, TextAnchor::MiddleCenter);
    Place(tagline->Object(), {0.08f, 0.46f}, {0.92f, 0.64f});

    // The callback holds `this`, not a copy of beforePlay, so the hook can be set or changed after
    // Awake() has built the button.
    Button* play = UIHelper::MakeButton(*p, "PLAY", PlaySize, SF::GrassGreen, [this] {
        if (beforePlay && beforePlay()) return;
        if (GameManager* gm = GameManager::Instance()) gm->StartRun();
    });
    Place(play->Object(), {0.34f, 0.26f}, {0.66f, 0.42f});
    playButton = play;

    Text* record = UIHelper::MakeText(*p, "", RecordSize, SF::InkDark, TextAnchor::MiddleCenter);
    metaText = record;
    Place(record->Object(), {0.10f, 0.08f}, {0.90f, 0.20f});

    // In the top right corner under the HUD's strip (which shows dimmed
    // through the panel: the button must not cover its coin counter), right
    // of the title's name, well away from PLAY, and at least a thumb's size.
    Button* settings = UIHelper::MakeButton(*p, "Settings", SettingsSize, SF::Cream, [this] {
        // The reference is read at each press, so the settings menu may be assigned after the
        // build; while it is unset the button does nothing.
        if (SettingsMenu* menu = settingsMenu.Get()) menu->Show(false);
    });
    Place(settings->Object(), SettingsMin, SettingsMax);
    Widget::Of(settings->Object()).minTargetPoints = ThumbPoints;
}

void MainMenu::Show() {
    RefreshRecord();
    if (SceneObject* p = panel.Get()) p->SetActive(true);
}

// The first assignment replaces the whole text, so repeated calls do not pile up lines. The
// store's notice comes before `note`, and each adds its own line break only when it has something
// to say, giving one to three lines.
void MainMenu::RefreshRecord() {
    if (Text* record = metaText.Get()) {
        record->text = "Best room: " + std::to_string(MetaSave::BestRoom()) +
                       "    Lifetime coins: " + std::to_string(MetaSave::TotalCoins());
        // When progress is not being kept, a second line says why.
        const std::string notice = MetaSave::Notice();
        if (!notice.empty()) record->text += "\n" + notice;
        if (!note.empty()) record->text += "\n" + note;
    }
}

void MainMenu::Hide() {
    if (SceneObject* p = panel.Get()) p->SetActive(false);
}
