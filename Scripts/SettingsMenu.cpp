/*
 * Builds a hidden panel of switch buttons and keeps the game in step with the saved settings. Each
 * switch is a set of closures: a press changes the setting, then Apply pushes all settings to the
 * sound output, the UI root and the joystick, and Refresh re-reads the labels and asks for a new
 * layout. The layout comes back through the panel's arrange hook to Arrange, which places the rows
 * in the order of the shared switch list. The panel must be built before Show has anything to
 * open.
 */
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
// The designed list, in fractions of the screen: rows this tall, one pitch
// apart from RowsTop down, between RowLeft and RowRight; the title and "Back"
// above and below them.
constexpr float RowsTop = 0.77f;
// Pitch less height leaves the gap between rows: 0.125 - 0.10 = 0.025 of the height.
constexpr float RowPitch = 0.125f;
constexpr float RowHeight = 0.10f;
constexpr float RowLeft = 0.32f;
constexpr float RowRight = 0.68f;
constexpr float TitleBottom = 0.84f;
constexpr float TitleTop = 0.96f;
constexpr float BackBottom = 0.03f;
// A row is at least a thumb's height, and this many times its label's size.
constexpr float ThumbPoints = 44.0f;
constexpr float RowOverText = 1.5f;
constexpr float TitleOverText = 1.3f;
// Rows may shrink to 0.8 * 0.10 = 0.08 of the height before another column is opened.
constexpr float CompactRow = 0.8f;
// Side by side, columns are at most this wide and this far apart (of the width).
constexpr float WidestColumn = 0.42f;
constexpr float ColumnGap = 0.03f;
constexpr float SideRoom = 0.04f;

}  // namespace

void SettingsMenu::Awake() { Build(); }

void SettingsMenu::Start() { Apply(); }

void SettingsMenu::Build() {
    using SF = SpriteFactory;
    // Takes every press while shown: the title or the pause panel beneath waits.
    SceneObject* p = MakeScreenPanel(Object(), "SettingsPanel", SF::Solid(PanelColor));
    panel = p;

    Text* heading = UIHelper::MakeText(*p, "Settings", TitleSize, SF::Cream, TextAnchor::MiddleCenter);
    heading->fontStyle = FontStyle::Bold;
    title = heading;

    // One line a switch, in the order they are listed.
    soundLabel = MakeSwitch("SoundSwitch", [] { return SoundText(GameSettings::SoundOn()); },
                            [] { GameSettings::SetSoundOn(!GameSettings::SoundOn()); });
    musicLabel = MakeSwitch("MusicSwitch", [] { return LevelText("Music", GameSettings::MusicLevel()); },
                            [] { GameSettings::SetMusicLevel(GameSettings::NextLevel(GameSettings::MusicLevel())); });
    effectsLabel = MakeSwitch("EffectsSwitch", [] { return LevelText("Effects", GameSettings::EffectsLevel()); },
                              [] { GameSettings::SetEffectsLevel(GameSettings::NextLevel(GameSettings::EffectsLevel())); });
    // The last function is asked again at every Refresh, so the row is hidden while the device
    // can't vibrate.
    vibrationLabel = MakeSwitch("VibrationSwitch", [] { return VibrationText(GameSettings::VibrationOn()); },
                                [] { GameSettings::SetVibrationOn(!GameSettings::VibrationOn()); },
                                [] { return Vibration::Current().CanVibrate(); });
    textLabel = MakeSwitch("TextSwitch", [] { return TextSizeText(GameSettings::Text()); },
                           [] { GameSettings::SetText(GameSettings::NextText(GameSettings::Text())); });
    stickLabel = MakeSwitch("StickSwitch", [] { return StickText(GameSettings::LongStick()); },
                            [] { GameSettings::SetLongStick(!GameSettings::LongStick()); });
    // This switch and the next keep no label field of their own; SwitchLabel finds them by name.
    MakeSwitch("StickSideSwitch", [] { return StickSideText(GameSettings::StickOnRight()); },
               [] { GameSettings::SetStickOnRight(!GameSettings::StickOnRight()); });
    MakeSwitch("StickBaseSwitch", [] { return StickBaseText(GameSettings::FixedStick()); },
               [] { GameSettings::SetFixedStick(!GameSettings::FixedStick()); });
    motionLabel = MakeSwitch("MotionSwitch", [] { return MotionText(GameSettings::ReducedMotion()); },
                             [] { GameSettings::SetReducedMotion(!GameSettings::ReducedMotion()); });
    outlinesLabel = MakeSwitch("OutlinesSwitch", [] { return OutlinesText(GameSettings::OutlinesOn()); },
                               [] { GameSettings::SetOutlinesOn(!GameSettings::OutlinesOn()); });

    Button* back = UIHelper::MakeButton(*p, "Back", SwitchSize, SF::PetalPink, [this] { Back(); });
    back->Object().SetName("BackButton");
    backButton = back;
    // Holds a Ref instead of a bare pointer, so a layout that runs after the menu is gone does
    // nothing.
    Widget::Of(*p).arrange = [self = Ref<SettingsMenu>(this)](const UIRoot& root, const ScreenRect& content) {
        if (SettingsMenu* menu = self.Get()) menu->Arrange(root, content);
    };

    auto* focus = p->AddBehaviour<FocusGroup>();
    // A label's parent is its button. The sound switch has no offered condition, so the first
    // focus can't land on a row that Refresh has hidden.
    if (Text* first = soundLabel.Get()) focus->first = first->Object().Parent()->GetBehaviour<Button>();
    focus->onBack.Add(this, [this] { Back(); });
    focus->onPause.Add(this, [this] {
        // Start or P while paused plays on from here too.
        if (fromPause) {
            if (GameManager* gm = GameManager::Instance()) gm->Resume();
        }
    });
    // Starts hidden, with the switch labels still empty; Show fills them in before it turns the
    // panel on.
    p->SetActive(false);
}

Text* SettingsMenu::MakeSwitch(const char* name, std::function<std::string()> reads, std::function<void()> change,
                               std::function<bool()> offered) {
    SceneObject* p = panel.Get();
    if (!p) return nullptr;
    // The order matters: Apply sets the new interface size before Refresh asks for the layout that
    // depends on it.
    Button* button = UIHelper::MakeButton(*p, "", SwitchSize, SpriteFactory::Cream, [this, change] {
        if (change) change();
        Apply();
        Refresh();
    });
    button->Object().SetName(name);
    Text* label = button->Object().Children().empty() ? nullptr : button->Object().Children().front()->GetBehaviour<Text>();
    // An entry goes in even when the label is null; Refresh, Arrange and SwitchLabel pass over it.
    switches.push_back({Ref<Text>(label), std::move(reads), std::move(offered)});
    return label;
}

// Compares the name of the button, not of the label; with duplicates the first in the list wins.
Text* SettingsMenu::SwitchLabel(std::string_view name) const {
    for (const Switch& s : switches)
        if (Text* label = s.label.Get(); label && label->Object().Parent()->Name() == name) return label;
    return nullptr;
}

// Reads everything afresh from GameSettings, so it can be run at any time and repeated. A missing
// UI root or joystick is skipped.
void SettingsMenu::Apply() {
    // Sound off mutes through the master gain alone; the music and effects levels are still set
    // below, so turning sound on again brings them back as chosen.
    AudioOutput::SetMasterGain(GameSettings::SoundOn() ? 1.0f : 0.0f);
    AudioOutput::Music().SetLevel(GameSettings::LevelGain(GameSettings::MusicLevel()));
    AudioOutput::SetEffectsLevel(GameSettings::LevelGain(GameSettings::EffectsLevel()));
    if (UIRoot* root = uiRoot.Get()) {
        const TextSize text = GameSettings::Text();
        // Auto keeps the factor at 1 and turns on autoSize instead; Large sets a fixed factor.
        root->sizeFactor = text == TextSize::Large ? GameSettings::LargeInterface : 1.0f;
        root->autoSize = {text == TextSize::Auto, GameSettings::SmallestText, GameSettings::AutoLeastPoints,
                          GameSettings::LargeInterface};
    }

    if (Joystick* stick = joystick.Get()) {
        stick->travel = GameSettings::LongStick() ? GameSettings::LongStickTravel : Joystick::Radius;
        stick->onRight = GameSettings::StickOnRight();
        stick->fixedBase = GameSettings::FixedStick();
    }
}

void SettingsMenu::Refresh() {
    for (const Switch& s : switches) {
        Text* label = s.label.Get();
        if (!label) continue;
        if (s.reads) label->text = s.reads();
        // Switches off the whole button, not just its text, so that Arrange leaves no hole for it.
        label->Object().Parent()->SetActive(!s.offered || s.offered());
    }
    // The rows close up at once, not at the next frame's layout.
    if (UIRoot* root = uiRoot.Get()) root->Relayout();
}

void SettingsMenu::Arrange(const UIRoot& root, const ScreenRect& content) {
    const float w = content.Width(), h = content.Height();
    // Written as a negated test so that a NaN size is turned away too; the heights below are
    // divided by h.
    if (!(w > 0.0f && h > 0.0f)) return;
    // Rows are picked by their own active flag, so they count even if the panel itself is still
    // hidden.
    std::vector<SceneObject*> rows;
    for (const Switch& s : switches)
        if (Text* label = s.label.Get(); label && label->Object().Parent()->ActiveSelf())
            rows.push_back(label->Object().Parent());

    // Fractions of the content's height: the designed ones unless a thumb or
    // the text needs more.
    const float ppp = root.PixelsPerPoint();
    // The larger of thumb and text. With 2 pixels a point, a scale of 1 and a height of 1000, that
    // is max(88, 51) / 1000 = 0.088, so the designed 0.10 stands; at a height of 600 it is 0.147
    // and the row grows.
    const float least = std::max(ThumbPoints * ppp, SwitchSize * root.Scale() * RowOverText) / h;
    const float rowH = std::max(RowHeight, least);
    const float gap = RowPitch - RowHeight;
    // Takes the designed pitch itself when the row did not grow, since adding the gap back in
    // floats could differ in the last bit.
    const float pitch = rowH == RowHeight ? RowPitch : rowH + gap;
    const float margin = UIRoot::TargetMarginPoints * ppp / h;
    const float backY0 = std::max(BackBottom, margin);
    // The title grows downwards from its fixed top. At a scale of 1 and a height of 400 it needs
    // 72.8 / 400 = 0.182, so its bottom drops to 0.778 and the rows start at 0.753 instead of
    // 0.77.
    const float titleY0 = std::min(TitleBottom, TitleTop - TitleSize * root.Scale() * TitleOverText / h);
    const float top = std::min(RowsTop, titleY0 - gap);
    // What lies between the top of the list and one gap above "Back".
    const float room = top - (backY0 + rowH + gap);

    // As many columns as the list needs at its tightest rows (never under
    // CompactRow of the designed height, nor under a thumb), then rows as
    // near the designed ones as the columns leave room for.
    const int n = static_cast<int>(rows.size());
    const float tightest = std::max(least, CompactRow * RowHeight) + gap;
    // The last row needs no gap below it, hence room + gap. With a room of 0.615 and a tightest
    // pitch of 0.113, 0.64 / 0.113 gives 5 rows. At least 1, or the next line could divide by
    // zero.
    const int perColumn = std::max(1, static_cast<int>((room + gap) / tightest));
    const int columns = n == 0 ? 1 : (n + perColumn - 1) / perColumn;
    // Spreads the rows evenly instead of filling the first column: 6 rows at 5 to a column make 2
    // columns of 3, not 5 and 1.
    const int down = n == 0 ? 0 : (n + columns - 1) / columns;
    const float rowPitch = down > 0 ? std::min(pitch, (room + gap) / static_cast<float>(down)) : pitch;
    // A squeezed row gives at most a fifth of its pitch to the gap: 6 rows in 0.64 have a pitch of
    // 0.107, a gap of 0.021 and a height of 0.085.
    const float height = rowPitch == pitch ? rowH : rowPitch - std::min(gap, 0.2f * rowPitch);

    // Two columns get the full 0.42, as (1 - 0.08 - 0.03) / 2 = 0.445 is wider; three get 0.287
    // each.
    const float colW = columns == 1 ? RowRight - RowLeft
                                    : std::min(WidestColumn, (1.0f - 2.0f * SideRoom - ColumnGap * (columns - 1)) / columns);
    // Centres the block: two columns span 0.87, so the first starts at 0.065.
    const float left = 0.5f - 0.5f * (colW * columns + ColumnGap * (columns - 1));
    for (int i = 0; i < n; ++i) {
        // Fills down each column before the next: with 5 down, row 7 lands in column 1, row 2.
        // With no rows the loop doesn't run, so down is not zero here.
        const int col = i / down, row = i % down;
        const float x0 = left + static_cast<float>(col) * (colW + ColumnGap);
        const float y1 = top - rowPitch * static_cast<float>(row);
        Place(*rows[static_cast<std::size_t>(i)], {x0, y1 - height}, {x0 + colW, y1});
    }
    if (Text* t = title.Get()) Place(t->Object(), {0.10f, titleY0}, {0.90f, TitleTop});
    // "Back" keeps the single column's width however many columns there are, but grows in height
    // with the rows.
    if (Button* b = backButton.Get()) Place(b->Object(), {RowLeft, backY0}, {RowRight, backY0 + rowH});
}

// Refreshes before the panel appears, so it doesn't open on old texts or rows.
void SettingsMenu::Show(bool opener) {
    fromPause = opener;
    Refresh();
    if (SceneObject* p = panel.Get()) p->SetActive(true);
}

void SettingsMenu::Hide() {
    if (SceneObject* p = panel.Get()) p->SetActive(false);
}

// False as well when an object above the panel is inactive, not just after Hide.
bool SettingsMenu::IsShown() const {
    const SceneObject* p = panel.Get();
    return p && p->ActiveInHierarchy();
}

// Hiding is enough to return, since Show leaves the screen beneath as it was.
void SettingsMenu::Back() { Hide(); }
