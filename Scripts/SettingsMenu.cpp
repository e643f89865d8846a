#include "Scripts/SettingsMenu.h"

#include <algorithm>
#include <vector>

#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/Joystick.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/core/Scene.h"
#include "platform/core/Vibration.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {
constexpr int TitleSize = 56;
constexpr int SwitchSize = 34;
// The list of rows, from the top: each row this tall, one row's pitch apart.
constexpr float RowsTop = 0.77f;
constexpr float RowPitch = 0.125f;
constexpr float RowHeight = 0.10f;
constexpr float RowLeft = 0.32f;
constexpr float RowRight = 0.68f;
// The lowest row ends here, clear of "Back".
constexpr float RowsBottom = 0.18f;

}  // namespace

void SettingsMenu::Awake() { Build(); }

void SettingsMenu::Start() { Apply(); }

void SettingsMenu::Build() {
    using SF = SpriteFactory;
    Widget::Of(Object()).Stretch();

    SceneObject* p = GetScene().CreateObject("SettingsPanel", &Object());
    panel = p;
    Widget::Of(*p).Stretch();
    // Takes every press while shown: the title or the pause panel beneath waits.
    Image* bg = p->AddBehaviour<Image>();
    bg->sprite = SF::Solid(PanelColor);

    Text* title = UIHelper::MakeText(*p, "Settings", TitleSize, SF::Cream, TextAnchor::MiddleCenter);
    title->fontStyle = FontStyle::Bold;
    Place(title->Object(), {0.10f, 0.84f}, {0.90f, 0.96f});

    soundLabel = MakeSwitch(*p, "SoundSwitch", [] { GameSettings::SetSoundOn(!GameSettings::SoundOn()); });
    musicLabel = MakeSwitch(*p, "MusicSwitch",
                            [] { GameSettings::SetMusicLevel(GameSettings::NextLevel(GameSettings::MusicLevel())); });
    effectsLabel = MakeSwitch(*p, "EffectsSwitch",
                              [] { GameSettings::SetEffectsLevel(GameSettings::NextLevel(GameSettings::EffectsLevel())); });
    vibrationLabel =
        MakeSwitch(*p, "VibrationSwitch", [] { GameSettings::SetVibrationOn(!GameSettings::VibrationOn()); });
    textLabel = MakeSwitch(*p, "TextSwitch", [] { GameSettings::SetLargeText(!GameSettings::LargeText()); });
    stickLabel = MakeSwitch(*p, "StickSwitch", [] { GameSettings::SetLongStick(!GameSettings::LongStick()); });

    Button* back = UIHelper::MakeButton(*p, "Back", SwitchSize, SF::PetalPink, [this] { Back(); });
    back->Object().SetName("BackButton");
    Place(back->Object(), {RowLeft, 0.05f}, {RowRight, 0.05f + RowHeight});

    auto* focus = p->AddBehaviour<FocusGroup>();
    if (Text* first = soundLabel.Get()) focus->first = first->Object().Parent()->GetBehaviour<Button>();
    focus->onBack.Add(this, [this] { Back(); });
    focus->onPause.Add(this, [this] {
        // Start or P while paused plays on from here too.
        if (fromPause) {
            if (GameManager* gm = GameManager::Instance()) gm->Resume();
        }
    });
    p->SetActive(false);
}

Text* SettingsMenu::MakeSwitch(SceneObject& parent, const char* name, void (*flip)()) {
    Button* button = UIHelper::MakeButton(parent, "", SwitchSize, SpriteFactory::Cream, [this, flip] {
        flip();
        Apply();
        Refresh();
    });
    button->Object().SetName(name);
    return button->Object().Children().empty() ? nullptr : button->Object().Children().front()->GetBehaviour<Text>();
}

void SettingsMenu::Apply() {
    AudioOutput::SetMasterGain(GameSettings::SoundOn() ? 1.0f : 0.0f);
    AudioOutput::Music().SetLevel(GameSettings::LevelGain(GameSettings::MusicLevel()));
    AudioOutput::SetEffectsLevel(GameSettings::LevelGain(GameSettings::EffectsLevel()));
    const bool large = GameSettings::LargeText();
    if (UIRoot* root = uiRoot.Get()) root->sizeFactor = large ? GameSettings::LargeInterface : 1.0f;

    if (Joystick* stick = joystick.Get()) stick->travel = GameSettings::LongStick() ? GameSettings::LongStickTravel : Joystick::Radius;
}

void SettingsMenu::Refresh() {
    if (Text* t = soundLabel.Get()) t->text = SoundText(GameSettings::SoundOn());
    if (Text* t = vibrationLabel.Get()) t->text = VibrationText(GameSettings::VibrationOn());
    if (Text* t = textLabel.Get()) t->text = TextSizeText(GameSettings::LargeText());
    if (Text* t = stickLabel.Get()) t->text = StickText(GameSettings::LongStick());
    if (Text* t = musicLabel.Get()) t->text = LevelText("Music", GameSettings::MusicLevel());
    if (Text* t = effectsLabel.Get()) t->text = LevelText("Effects", GameSettings::EffectsLevel());

    // Vibration only where the device can; the rows below close up.
    const bool canVibrate = Vibration::Current().CanVibrate();
    const std::vector<Text*> labels{soundLabel.Get(), musicLabel.Get(), effectsLabel.Get(),
                                    vibrationLabel.Get(), textLabel.Get(), stickLabel.Get()};
    int rows = 0;
    for (Text* label : labels) rows += label && (label != vibrationLabel.Get() || canVibrate) ? 1 : 0;
    // The rows close up to fit above "Back" when there are more than the designed four.
    const float pitch = rows > 1 ? std::min(RowPitch, (RowsTop - RowsBottom - RowHeight) / static_cast<float>(rows - 1)) : RowPitch;
    const float height = std::min(RowHeight, pitch * 0.85f);
    int row = 0;
    for (Text* label : labels) {
        if (!label) continue;
        SceneObject* button = label->Object().Parent();
        const bool shown = label != vibrationLabel.Get() || canVibrate;
        button->SetActive(shown);
        if (!shown) continue;
        const float top = RowsTop - pitch * static_cast<float>(row++);
        Place(*button, {RowLeft, top - height}, {RowRight, top});
    }
}

void SettingsMenu::Show(bool opener) {
    fromPause = opener;
    Refresh();
    if (SceneObject* p = panel.Get()) p->SetActive(true);
}

void SettingsMenu::Hide() {
    if (SceneObject* p = panel.Get()) p->SetActive(false);
}

bool SettingsMenu::IsShown() const {
    const SceneObject* p = panel.Get();
    return p && p->ActiveInHierarchy();
}

void SettingsMenu::Back() { Hide(); }
