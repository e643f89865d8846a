#include "Scripts/HUD.h"

#include <cmath>
#include <limits>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/KingMushroom.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace {

using SF = SpriteFactory;

constexpr int HealthPanelW = 128;
constexpr int HealthPanelH = 48;
constexpr float HealthPanelCorner = 0.35f;
constexpr int BossPanelW = 128;
constexpr int BossPanelH = 32;
constexpr float BossPanelCorner = 0.4f;
constexpr int FillW = 96;
constexpr int FillH = 32;
constexpr float FillCorner = 0.4f;
constexpr int EndPanelTexels = 128;
constexpr float EndPanelCorner = 0.08f;

constexpr int HealthTextSize = 24;
constexpr int RoomTextSize = 34;
constexpr int CoinsTextSize = 30;
constexpr int EndTitleSize = 52;
constexpr int EndStatsSize = 30;
constexpr int EndButtonSize = 32;
constexpr int EndNoticeSize = 24;
constexpr int NewBestSize = 30;
// Straddling the end panel's top edge, in fractions of the panel.
constexpr Vec2 NewBestMin{0.32f, 0.95f};
constexpr Vec2 NewBestMax{0.68f, 1.05f};

constexpr const char* BossMarker = " \u2014 BOSS!";

// Hit points as the figure shows them: rounded up to a whole number, so a
// hero with a sliver of health never reads 0.
std::string WholeUp(float hp) {
    if (std::isnan(hp)) return "0";
    const double up = std::ceil(static_cast<double>(hp));
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return std::to_string(static_cast<int>(up < lo ? lo : (up > hi ? hi : up)));
}

}  // namespace

void HUD::Awake() { Build(); }

void HUD::Stretch(Widget& rt) { rt.Stretch(); }

SceneObject* HUD::MakePanel(SceneObject& parent, Vec2 aMin, Vec2 aMax, SpritePtr sprite) {
    SceneObject* obj = GetScene().CreateObject("Panel", &parent);
    Place(*obj, aMin, aMax);
    Image* image = obj->AddBehaviour<Image>();
    image->sprite = std::move(sprite);
    image->type = ImageType::Sliced;
    image->hitTarget = false;
    return obj;
}

Image* HUD::MakeFill(SceneObject& parent, Rgba color) {
    SceneObject* obj = GetScene().CreateObject("Fill", &parent);
    Place(*obj, {0.03f, 0.18f}, {0.97f, 0.82f});
    Image* image = obj->AddBehaviour<Image>();
    image->sprite = SF::RoundedRect(color, FillW, FillH, FillCorner);
    image->type = ImageType::Filled;
    image->fillAmount = 1.0f;
    image->hitTarget = false;
    return image;
}

void HUD::Build() {
    SceneObject& root = Object();
    Stretch(Widget::Of(root));

    SceneObject* healthPanel = MakePanel(root, {0.02f, 0.90f}, {0.34f, 0.965f},
                                         SF::RoundedRect(PanelColor, HealthPanelW, HealthPanelH, HealthPanelCorner));
    hpFill = MakeFill(*healthPanel, SF::GrassGreen);
    Text* hp = UIHelper::MakeText(*healthPanel, "100 / 100", HealthTextSize, HealthTextColor, TextAnchor::MiddleCenter);
    Stretch(Widget::Of(hp->Object()));
    hpText = hp;

    Text* room = UIHelper::MakeText(root, "Room 1", RoomTextSize, SF::InkDark, TextAnchor::MiddleCenter);
    Place(room->Object(), {0.36f, 0.90f}, {0.64f, 0.97f});
    roomText = room;

    SceneObject* bossBar = MakePanel(root, {0.30f, 0.845f}, {0.70f, 0.885f},
                                     SF::RoundedRect(PanelColor, BossPanelW, BossPanelH, BossPanelCorner));
    bossBarRoot = bossBar;
    bossFill = MakeFill(*bossBar, SF::ShroomRed);
    bossBar->SetActive(false);

    Text* coins = UIHelper::MakeText(root, "Coins: 0", CoinsTextSize, SF::InkDark, TextAnchor::MiddleRight);
    Place(coins->Object(), {0.66f, 0.90f}, {0.98f, 0.97f});
    coinsText = coins;

    SceneObject* end = MakePanel(root, {0.16f, 0.18f}, {0.84f, 0.82f},
                                 SF::RoundedRect(SF::Cream, EndPanelTexels, EndPanelTexels, EndPanelCorner));
    // Takes every press inside it, so nothing under the panel is pressed.
    end->GetBehaviour<Image>()->hitTarget = true;
    endPanel = end;

    // At "Text: Large" the four lines of figures need more of the panel's
    // height: the headline and the buttons close in round them.
    Text* title = UIHelper::MakeText(*end, "", EndTitleSize, SF::InkDark, TextAnchor::MiddleCenter);
    Place(title->Object(), {0.05f, 0.72f}, {0.95f, 0.92f});
    Widget::Of(title->Object()).SetLargeAnchors({0.05f, 0.78f}, {0.95f, 0.96f});
    endTitle = title;
    Text* stats = UIHelper::MakeText(*end, "", EndStatsSize, SF::InkDark, TextAnchor::MiddleCenter);
    Place(stats->Object(), {0.05f, 0.42f}, {0.95f, 0.70f});
    Widget::Of(stats->Object()).SetLargeAnchors({0.05f, 0.43f}, {0.95f, 0.775f});
    endStats = stats;

    Button* again = UIHelper::MakeButton(*end, "Play Again", EndButtonSize, SF::SunYellow, [] {
        if (GameManager* gm = GameManager::Instance()) gm->StartRun();
    });
    Place(again->Object(), {0.10f, 0.08f}, {0.48f, 0.30f});
    Widget::Of(again->Object()).SetLargeAnchors({0.10f, 0.04f}, {0.48f, 0.235f});
    playAgain = again;
    Button* menu = UIHelper::MakeButton(*end, "Main Menu", EndButtonSize, SF::PetalPink, [] {
        if (GameManager* gm = GameManager::Instance()) gm->BackToMenu();
    });
    Place(menu->Object(), {0.52f, 0.08f}, {0.90f, 0.30f});
    Widget::Of(menu->Object()).SetLargeAnchors({0.52f, 0.04f}, {0.90f, 0.235f});
    mainMenu = menu;

    ShowNewBest(*end, false);
    end->SetActive(false);
}

void HUD::Start() {
    if (PlayerController* hero = PlayerController::Instance()) {
        // Bound to this HUD: a destroyed HUD drops out of the hero's listeners.
        if (PlayerHealth* health = hero->Health()) health->OnHealthChanged.Add(this, [this] { RefreshHealth(); });
    }
    RefreshAll();
    bestBefore = MetaSave::BestRoom();
}

void HUD::Update() {
    FollowBoss();
    PulseWhenLow();
    FollowBestBefore();
}

void HUD::FollowBestBefore() {
    const GameManager* gm = GameManager::Instance();
    const bool going = gm && (gm->State() == GameState::Playing || gm->State() == GameState::Draft);
    // Read once as a run ends (after its panel was filled) or at the title,
    // ready for the next run.
    if (!going && runGoing) bestBefore = MetaSave::BestRoom();
    runGoing = going;
}

void HUD::FollowBoss() {
    SceneObject* bar = bossBarRoot.Get();
    if (!bar) return;
    // The first boss in the registry is the one the bar follows.
    KingMushroom* boss = nullptr;
    for (const Ref<EnemyBase>& entry : EnemyBase::All) {
        if (auto* king = dynamic_cast<KingMushroom*>(entry.Get())) {
            boss = king;
            break;
        }
    }
    if (boss && boss->currentHp > 0.0f) {
        if (!bar->ActiveSelf()) bar->SetActive(true);
        if (Image* fill = bossFill.Get()) {
            // A living boss without a maximum divides to infinity and shows a
            // full bar; only a not-a-number maximum is kept off the fill.
            const float fraction = boss->currentHp / boss->maxHp;
            fill->fillAmount = std::isnan(fraction) ? 0.0f : Clamp01(fraction);
        }
    } else if (bar->ActiveSelf()) {
        bar->SetActive(false);
    }
}

void HUD::PulseWhenLow() {
    Image* fill = hpFill.Get();
    if (!fill) return;
    PlayerController* hero = PlayerController::Instance();
    const PlayerHealth* health = hero ? hero->Health() : nullptr;
    const bool low = health && health->IsAlive() && health->Fraction() < LowHealthBelow;
    if (!low) {
        // Only a pulse that ran is undone: otherwise the fill is left as built.
        if (pulsing) fill->color = Rgba::White();
        pulsing = false;
        pulseTime = 0.0f;
        return;
    }
    if (pulsing) pulseTime += DeltaTime();
    pulsing = true;
    // From full brightness down to the dimmest and back, once per pulse.
    const float wave = 0.5f * (1.0f - std::cos(2.0f * Pi * LowHealthPulses * pulseTime));
    const float brightness = 1.0f - (1.0f - LowHealthDimmest) * wave;
    fill->color = {brightness, brightness, brightness, 1.0f};
}

void HUD::RefreshAll() {
    RefreshHealth();
    RefreshRoom();
    RefreshCoins();
}

void HUD::RefreshHealth() {
    PlayerController* hero = PlayerController::Instance();
    PlayerHealth* health = hero ? hero->Health() : nullptr;
    if (!health) return;
    if (Image* fill = hpFill.Get()) fill->fillAmount = health->Fraction();
    if (Text* text = hpText.Get()) text->text = WholeUp(health->currentHp) + " / " + WholeUp(health->maxHp);
}

void HUD::RefreshRoom() {
    Text* text = roomText.Get();
    if (!text) return;
    const RoomManager* rooms = RoomManager::Instance();
    const int current = rooms ? rooms->CurrentRoom() : 0;
    std::string label = "Room " + std::to_string(current > 1 ? current : 1);
    // Before the first room starts the room number is 0, which counts as a
    // boss room; the label shows room 1 without the marker then.
    if (rooms && current >= 1 && rooms->IsBossRoom()) label += BossMarker;
    text->text = label;
}

void HUD::RefreshCoins() {
    Text* text = coinsText.Get();
    if (!text) return;
    const GameManager* gm = GameManager::Instance();
    text->text = "Coins: " + std::to_string(gm ? gm->RunCoins() : 0);
}

void HUD::ShowEndPanel(bool win, int roomsCleared, int coins) {
    SceneObject* end = endPanel.Get();
    if (!end) return;
    if (Text* title = endTitle.Get()) title->text = win ? "The garden is safe!" : "Tobble got mulched...";
    if (Text* stats = endStats.Get()) {
        stats->text = "Rooms cleared: " + std::to_string(roomsCleared) + "\nCoins earned: " + std::to_string(coins) +
                      "\nBest room ever: " + std::to_string(MetaSave::BestRoom()) +
                      "\nLifetime coins: " + std::to_string(MetaSave::TotalCoins());
    }
    ShowSaveNotice(*end);
    ShowNewBest(*end, MetaSave::BestRoom() > bestBefore);
    end->SetActive(true);
}

void HUD::ShowNewBest(SceneObject& end, bool shown) {
    SceneObject* ribbon = newBest.Get();
    if (!ribbon) {
        // Built with the panel, hidden, so every run leaves as many objects.
        ribbon = GetScene().CreateObject("NewBest", &end);
        Place(*ribbon, NewBestMin, NewBestMax);
        Image* bg = ribbon->AddBehaviour<Image>();
        bg->sprite = SF::RoundedRect(SF::SunYellow, 128, 48, 0.4f);
        bg->type = ImageType::Sliced;
        bg->hitTarget = false;
        Text* label = UIHelper::MakeText(*ribbon, NewBestText, NewBestSize, SF::InkDark, TextAnchor::MiddleCenter);
        label->fontStyle = FontStyle::Bold;
        Widget::Of(label->Object()).Stretch();
        newBest = ribbon;
    }
    ribbon->SetActive(shown);
}

void HUD::ShowSaveNotice(SceneObject& end) {
    // Made the first time there is something to say, so the panel is exactly
    // as designed while progress is being kept.
    const std::string notice = MetaSave::Notice();
    Text* text = saveNotice.Get();
    if (!text && notice.empty()) return;
    if (!text) {
        text = UIHelper::MakeText(end, "", EndNoticeSize, SF::BeetleRed, TextAnchor::MiddleCenter);
        Place(text->Object(), {0.05f, 0.31f}, {0.95f, 0.41f});
        // Two lines at "Text: Large", between the figures and the buttons.
        Widget::Of(text->Object()).SetLargeAnchors({0.03f, 0.245f}, {0.97f, 0.425f});
        saveNotice = text;
    }
    text->text = notice;
}

void HUD::HideEndPanel() {
    if (SceneObject* end = endPanel.Get()) end->SetActive(false);
}
