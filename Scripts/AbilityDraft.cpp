#include "Scripts/AbilityDraft.h"

#include <string>

#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/SoundManager.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace {

// Every multiplier is a float applied to the current value, so repeated picks
// compound: two Big Seeds give 1.45 * 1.45 the seed size.
constexpr float SpeedBloomFactor = 1.12f;
constexpr float BigSeedScaleFactor = 1.45f;
constexpr float BigSeedDamageFactor = 1.2f;
constexpr float RapidBloomFactor = 0.78f;  // "22% faster": the interval shrinks to 0.78
constexpr float SunPowerFactor = 1.18f;
constexpr float HeartyMaxHpGain = 15.0f;
constexpr float HeartyHeal = 30.0f;

constexpr Rgba FireColor{1.0f, 0.55f, 0.25f, 1.0f};
constexpr Rgba IceColor{0.55f, 0.85f, 1.0f, 1.0f};
constexpr Rgba HeartyColor{0.95f, 0.45f, 0.45f, 1.0f};
constexpr Rgba PowerColor{1.0f, 0.75f, 0.3f, 1.0f};

// Runs `change` on the hero's stat block when he has one.
template <class F>
void OnStats(PlayerController& hero, F change) {
    if (PlayerStats* stats = hero.Stats()) change(*stats);
}

// A one-off switch is offered while it is still off; a hero without a stat
// block has nothing to switch on.
template <class F>
bool StatsAllow(const PlayerController& hero, F test) {
    const PlayerStats* stats = hero.Stats();
    return stats != nullptr && test(*stats);
}

void ApplyMultishot(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.projectileCount += 1; });
}
void ApplyRicochet(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.ricochetCount += 1; });
}
void ApplyFire(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.fireSeeds = true; });
}
bool FireAvailable(const PlayerController& hero) {
    return StatsAllow(hero, [](const PlayerStats& s) { return !s.fireSeeds; });
}
void ApplyIce(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.iceSeeds = true; });
}
bool IceAvailable(const PlayerController& hero) {
    return StatsAllow(hero, [](const PlayerStats& s) { return !s.iceSeeds; });
}
void ApplyPetals(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.orbitingPetals += 1; });
}
void ApplySpeed(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.moveSpeed = s.moveSpeed * SpeedBloomFactor; });
}
void ApplyBig(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) {
        s.seedScale = s.seedScale * BigSeedScaleFactor;
        s.damageMult = s.damageMult * BigSeedDamageFactor;
    });
}
void ApplyPierce(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.pierceCount += 1; });
}
void ApplyRapid(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.fireInterval = s.fireInterval * RapidBloomFactor; });
}
void ApplyHelper(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.secondSprout = true; });
}
bool HelperAvailable(const PlayerController& hero) {
    return StatsAllow(hero, [](const PlayerStats& s) { return !s.secondSprout; });
}
void ApplyHearty(PlayerController& hero) {
    // The maximum rises first, so the heal can use the new points: 100 of 100
    // becomes 115 of 115.
    if (PlayerHealth* health = hero.Health()) {
        health->maxHp = health->maxHp + HeartyMaxHpGain;
        health->Heal(HeartyHeal);
    }
}
void ApplyPower(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.damageMult = s.damageMult * SunPowerFactor; });
}

}  // namespace

std::vector<AbilityDef> AbilityDraft::BuildPool() {
    using SF = SpriteFactory;
    std::vector<AbilityDef> pool;
    pool.reserve(PoolSize);
    pool.emplace_back("multishot", "Multishot", "+1 seed with every shot. More seeds, more garden justice.",
                      SF::SunYellow, &ApplyMultishot, nullptr);
    pool.emplace_back("ricochet", "Ricochet", "Seeds bounce to +1 nearby enemy after a hit.", SF::PetalPink,
                      &ApplyRicochet, nullptr);
    pool.emplace_back("fire", "Fire Seeds", "Seeds ignite enemies, burning them over time.", FireColor, &ApplyFire,
                      &FireAvailable);
    pool.emplace_back("ice", "Ice Seeds", "Seeds chill enemies, slowing their march by half.", IceColor, &ApplyIce,
                      &IceAvailable);
    pool.emplace_back("petals", "Orbiting Petals", "+1 petal orbits Tobble, bonking anything that gets close.",
                      SF::PetalPink, &ApplyPetals, nullptr);
    pool.emplace_back("speed", "Speed Bloom", "+12% move speed. Zoom zoom.", SF::GrassGreen, &ApplySpeed, nullptr);
    pool.emplace_back("big", "Big Seeds", "Seeds grow 45% bigger and hit 20% harder.", SF::SeedBrown, &ApplyBig,
                      nullptr);
    pool.emplace_back("pierce", "Piercing Seeds", "Seeds punch through +1 enemy instead of stopping.", SF::Cream,
                      &ApplyPierce, nullptr);
    pool.emplace_back("rapid", "Rapid Bloom", "Fire 22% faster. Pew pew pew.", SF::SunYellow, &ApplyRapid, nullptr);
    pool.emplace_back("helper", "Second Sprout", "A mini sprout buddy joins you and shoots on its own.",
                      SF::LeafGreen, &ApplyHelper, &HelperAvailable);
    pool.emplace_back("hearty", "Hearty Roots", "Heal 30 HP right now and gain +15 max HP for the run.", HeartyColor,
                      &ApplyHearty, nullptr);
    pool.emplace_back("power", "Sun Power", "+18% seed damage. Feel the photosynthesis.", PowerColor, &ApplyPower,
                      nullptr);
    return pool;
}

namespace {

constexpr int PanelTexels = 128;
constexpr float PanelCorner = 0.05f;
constexpr int CardTexW = 128;
constexpr int CardTexH = 160;
constexpr float CardCorner = 0.1f;
constexpr int HeadingSize = 40;
constexpr int CardTitleSize = 30;
constexpr int CardDescSize = 21;

// Cards sit side by side, each 0.295 of the panel wide, 0.02 apart.
constexpr float FirstCardX0 = 0.06f;
constexpr float CardWidth = 0.295f;
constexpr float CardStep = 0.315f;

constexpr const char* CardName = "DraftCard";
constexpr const char* CardTitleName = "CardTitle";
constexpr const char* CardDescName = "CardDesc";

std::string CardObjectName(int i) { return CardName + std::to_string(i); }

}  // namespace

void AbilityDraft::Awake() {
    Build();
    Hide();
}

void AbilityDraft::Build() {
    using SF = SpriteFactory;
    // Every press on the screen goes to the panel or to a card while it shows.
    SceneObject* p =
        MakeScreenPanel(Object(), "DraftPanel", SF::RoundedRect(PanelColor, PanelTexels, PanelTexels, PanelCorner));
    panel = p;

    Text* heading =
        UIHelper::MakeText(*p, "Room cleared! Pick a power-up", HeadingSize, SF::Cream, TextAnchor::MiddleCenter);
    Place(heading->Object(), {0.10f, 0.78f}, {0.90f, 0.92f});

    for (int i = 0; i < CardCount; ++i) {
        SceneObject* card = GetScene().CreateObject(CardObjectName(i), p);
        const float x0 = FirstCardX0 + CardStep * static_cast<float>(i);
        Place(*card, {x0, 0.18f}, {x0 + CardWidth, 0.72f});
        Image* face = card->AddBehaviour<Image>();
        face->sprite = SF::RoundedRect(SF::Cream, CardTexW, CardTexH, CardCorner);
        face->type = ImageType::Simple;
        Button* button = card->AddBehaviour<Button>();
        button->onClick.Add(this, [this, i] { Choose(i); });

        Text* title = UIHelper::MakeText(*card, "", CardTitleSize, SF::InkDark, TextAnchor::MiddleCenter);
        title->Object().SetName(CardTitleName);
        Place(title->Object(), {0.06f, 0.68f}, {0.94f, 0.95f});

        Text* desc = UIHelper::MakeText(*card, "", CardDescSize, SF::InkDark, TextAnchor::UpperCenter);
        desc->Object().SetName(CardDescName);
        // Long descriptions run below the box rather than losing their last line.
        desc->verticalOverflow = VerticalOverflow::Overflow;
        Place(desc->Object(), {0.08f, 0.08f}, {0.92f, 0.66f});
    }
}

void AbilityDraft::Show() {
    PlayerController* hero = PlayerController::Instance();
    std::vector<AbilityDef> pool = BuildPool();

    // Pointers into the pool, in pool order; only what this hero may still take.
    // Without a hero there is nothing to test a one-off switch against, so only
    // the abilities that are always available are offered.
    std::vector<const AbilityDef*> candidates;
    for (const AbilityDef& a : pool) {
        const bool ok = hero ? a.IsAvailableFor(*hero) : a.available == nullptr;
        if (ok) candidates.push_back(&a);
    }

    currentChoices.clear();
    // A generator of the draft's own, freshly seeded: each draft draws anew and
    // the game's shared random source is left alone.
    Rng rng;
    while (static_cast<int>(currentChoices.size()) < CardCount && !candidates.empty()) {
        const int k = rng.Next(static_cast<int>(candidates.size()));
        currentChoices.push_back(*candidates[static_cast<std::size_t>(k)]);
        candidates.erase(candidates.begin() + k);
    }

    if (SceneObject* p = panel.Get()) {
        for (int i = 0; i < CardCount; ++i) {
            SceneObject* card = p->FindChild(CardObjectName(i));
            if (!card) continue;
            const bool offered = i < static_cast<int>(currentChoices.size());
            card->SetActive(offered);
            if (!offered) continue;
            const AbilityDef& a = currentChoices[static_cast<std::size_t>(i)];
            if (Image* face = card->GetBehaviour<Image>()) face->color = TowardsWhite(a.color, CardLighten);
            if (SceneObject* t = card->FindChild(CardTitleName))
                if (Text* title = t->GetBehaviour<Text>()) title->text = a.title;
            if (SceneObject* d = card->FindChild(CardDescName))
                if (Text* desc = d->GetBehaviour<Text>()) desc->text = a.description;
        }
        p->SetActive(true);
    }
    // The cards start low and switched off; LateUpdate raises them.
    shownAt = GetScene().GetClock().TimeDouble();
    SetCardsPressable(false);
    PlaceCards(0.0f);

    if (SoundManager* sound = SoundManager::Instance()) sound->Draft();
}

void AbilityDraft::Choose(int idx) {
    if (idx < 0 || idx >= static_cast<int>(currentChoices.size())) return;
    const AbilityDef& picked = currentChoices[static_cast<std::size_t>(idx)];
    if (PlayerController* hero = PlayerController::Instance()) {
        picked.apply(*hero);
        if (PlayerStats* stats = hero->Stats()) stats->powerUps.push_back(picked.id);
    }
    Hide();
    if (GameManager* gm = GameManager::Instance()) gm->OnDraftChosen();
}

void AbilityDraft::LateUpdate() {
    if (cardsPressable || !IsShown()) return;
    const double elapsed = GetScene().GetClock().TimeDouble() - shownAt;
    if (elapsed >= CardRiseTime) {
        PlaceCards(1.0f);
        SetCardsPressable(true);
        return;
    }
    PlaceCards(static_cast<float>(elapsed / CardRiseTime));
}

void AbilityDraft::SetCardsPressable(bool pressable) {
    cardsPressable = pressable;
    SceneObject* p = panel.Get();
    if (!p) return;
    for (int i = 0; i < CardCount; ++i) {
        SceneObject* card = p->FindChild(CardObjectName(i));
        if (!card) continue;
        if (Button* button = card->GetBehaviour<Button>()) {
            // Off, the press goes to the panel beneath and is remembered as
            // pressing nothing; not interactable, a click from elsewhere (a
            // key on a focused card) does nothing either.
            button->enabled = pressable;
            button->interactable = pressable;
        }
    }
}

void AbilityDraft::PlaceCards(float raise) {
    SceneObject* p = panel.Get();
    if (!p) return;
    // Quick at first, settling gently into place.
    const float left = 1.0f - Clamp01(raise);
    const float drop = CardRiseDistance * left * left * left;
    for (int i = 0; i < CardCount; ++i)
        if (SceneObject* card = p->FindChild(CardObjectName(i))) Widget::Of(*card).anchoredPosition = {0.0f, -drop};
}

void AbilityDraft::Hide() {
    if (SceneObject* p = panel.Get()) p->SetActive(false);
}

bool AbilityDraft::IsShown() const {
    const SceneObject* p = panel.Get();
    return p && p->ActiveSelf();
}
