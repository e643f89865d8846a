// The twelve power-ups: the pool's order and texts, which ones may be offered,
// and what each does to the hero, once and stacked.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/AbilityDraft.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Scene.h"

namespace {

using SF = SpriteFactory;

// Every field a power-up may touch, read off the hero at one moment.
struct HeroFigures {
    // These fifteen fields are filled by position in Of() and compared one by one in
    // ExpectSameFigures(). A new figure has to be added in both places, or a power-up could change
    // it without a test noticing.
    float fireInterval, moveSpeed, seedScale, damageMult, damage, projectileSpeed;
    int projectileCount, ricochetCount, pierceCount, orbitingPetals;
    bool fireSeeds, iceSeeds, secondSprout;
    float maxHp, currentHp;

    // Copies the values out, so a reading taken before a pick keeps the old figures. The list has
    // no field names: two neighbouring floats in the wrong order would still compile and be
    // reported under each other's name.
    static HeroFigures Of(const PlayerController& hero) {
        const PlayerStats& s = *hero.Stats();
        const PlayerHealth& h = *hero.Health();
        return {s.fireInterval, s.moveSpeed, s.seedScale,    s.damageMult,    s.damage,
                s.projectileSpeed, s.projectileCount, s.ricochetCount, s.pierceCount, s.orbitingPetals,
                s.fireSeeds,    s.iceSeeds,  s.secondSprout, h.maxHp,         h.currentHp};
    }
};

// Uses EXPECT rather than ASSERT, so one run reports every figure that differs. The tests pass the
// power-up's id as why, which tells the cases of a loop apart.
void ExpectSameFigures(const HeroFigures& a, const HeroFigures& b, const std::string& why) {
    EXPECT_FLOAT_EQ(a.fireInterval, b.fireInterval) << why;
    EXPECT_FLOAT_EQ(a.moveSpeed, b.moveSpeed) << why;
    EXPECT_FLOAT_EQ(a.seedScale, b.seedScale) << why;
    EXPECT_FLOAT_EQ(a.damageMult, b.damageMult) << why;
    EXPECT_FLOAT_EQ(a.damage, b.damage) << why;
    EXPECT_FLOAT_EQ(a.projectileSpeed, b.projectileSpeed) << why;
    EXPECT_EQ(a.projectileCount, b.projectileCount) << why;
    EXPECT_EQ(a.ricochetCount, b.ricochetCount) << why;
    EXPECT_EQ(a.pierceCount, b.pierceCount) << why;
    EXPECT_EQ(a.orbitingPetals, b.orbitingPetals) << why;
    EXPECT_EQ(a.fireSeeds, b.fireSeeds) << why;
    EXPECT_EQ(a.iceSeeds, b.iceSeeds) << why;
    EXPECT_EQ(a.secondSprout, b.secondSprout) << why;
    EXPECT_FLOAT_EQ(a.maxHp, b.maxHp) << why;
    EXPECT_FLOAT_EQ(a.currentHp, b.currentHp) << why;
}

// Gives each test one fresh hero in its own scene and one pool built after that hero has run a
// frame.
class AbilityPool : public ::testing::Test {
protected:
    // The resets come before the hero is made, so what an earlier test left in the shared enemy
    // and player state cannot mix with this one.
    void SetUp() override {
        EnemyBase::ResetForTests();
        PlayerController::ResetForTests();
        hero = scene.CreateObject("Hero")->AddBehaviour<PlayerController>();
        scene.Step(1.0f / 60.0f);
        pool = AbilityDraft::BuildPool();
    }
    // Runs before the fixture's members are destroyed, so the hero and its scene still exist
    // during this reset.
    void TearDown() override { PlayerController::ResetForTests(); }

    // A misspelt id throws, which fails the test, instead of dereferencing end(). The reference
    // points into pool and holds only while that vector is left alone.
    const AbilityDef& Find(const std::string& id) const {
        auto it = std::find_if(pool.begin(), pool.end(), [&](const AbilityDef& a) { return a.id == id; });
        if (it == pool.end()) throw std::runtime_error("no ability " + id);
        return *it;
    }
    // Applies the record without asking IsAvailableFor(), so a test can take any power-up at any
    // time, on offer or not.
    void Pick(const std::string& id) { Find(id).apply(*hero); }
    // Keeps the pool's order, which lets a test compare the result with a plain ordered list.
    std::vector<std::string> AvailableIds() const {
        std::vector<std::string> ids;
        for (const AbilityDef& a : pool)
            if (a.IsAvailableFor(*hero)) ids.push_back(a.id);
        return ids;
    }
    PlayerStats& Stats() { return *hero->Stats(); }
    PlayerHealth& Health() { return *hero->Health(); }

    Scene scene;
    // A plain pointer to the behaviour created in the scene above; the fixture never deletes it.
    PlayerController* hero = nullptr;
    std::vector<AbilityDef> pool;
};

struct PoolRow {
    const char* id;
    const char* title;
    const char* description;
    Rgba color;
    // True where the record must carry an availability predicate; false rows must have none.
    bool oneOff;
};

// Row i is compared with pool[i], so the order of the rows is part of what is tested, and a new
// power-up needs its row at the same place as in the pool.
const PoolRow ExpectedPool[] = {
    {"multishot", "Multishot", "+1 seed with every shot. More seeds, more garden justice.", SF::SunYellow, false},
    {"ricochet", "Ricochet", "Seeds bounce to +1 nearby enemy after a hit.", SF::PetalPink, false},
    {"fire", "Fire Seeds", "Seeds ignite enemies, burning them over time.", {1.0f, 0.55f, 0.25f, 1.0f}, true},
    {"ice", "Ice Seeds", "Seeds chill enemies, slowing their march by half.", {0.55f, 0.85f, 1.0f, 1.0f}, true},
    {"petals", "Orbiting Petals", "+1 petal orbits Tobble, bonking anything that gets close.", SF::PetalPink, false},
    {"speed", "Speed Bloom", "+12% move speed. Zoom zoom.", SF::GrassGreen, false},
    {"big", "Big Seeds", "Seeds grow 45% bigger and hit 20% harder.", SF::SeedBrown, false},
    {"pierce", "Piercing Seeds", "Seeds punch through +1 enemy instead of stopping.", SF::Cream, false},
    {"rapid", "Rapid Bloom", "Fire 22% faster. Pew pew pew.", SF::SunYellow, false},
    {"helper", "Second Sprout", "A mini sprout buddy joins you and shoots on its own.", SF::LeafGreen, true},
    {"hearty", "Hearty Roots", "Heal 30 HP right now and gain +15 max HP for the run.", {0.95f, 0.45f, 0.45f, 1.0f},
     false},
    {"power", "Sun Power", "+18% seed damage. Feel the photosynthesis.", {1.0f, 0.75f, 0.3f, 1.0f}, false},
};

}  // namespace

TEST_F(AbilityPool, TwelveRecordsInTheirFixedOrderWithExactTexts) {
    // Must be an ASSERT: the loop below indexes ExpectedPool with the pool's own count and would
    // run past the table if the pool were longer.
    ASSERT_EQ(pool.size(), std::size(ExpectedPool));
    for (std::size_t i = 0; i < pool.size(); ++i) {
        const PoolRow& want = ExpectedPool[i];
        SCOPED_TRACE(want.id);
        EXPECT_EQ(pool[i].id, want.id);
        EXPECT_EQ(pool[i].title, want.title);
        EXPECT_EQ(pool[i].description, want.description);
        EXPECT_EQ(pool[i].color, want.color);
        EXPECT_NE(pool[i].apply, nullptr);
        EXPECT_EQ(pool[i].available != nullptr, want.oneOff) << "only fire, ice and helper carry a predicate";
    }
}

TEST_F(AbilityPool, EveryCallMakesFreshRecordsWithEqualContents) {
    // The hero's state does not change what the pool holds.
    Stats().fireSeeds = true;
    Stats().projectileCount = 4;
    std::vector<AbilityDef> again = AbilityDraft::BuildPool();
    ASSERT_EQ(again.size(), pool.size());
    // Both vectors are alive here, so different addresses prove separate storage and not a block
    // that was reused.
    EXPECT_NE(again.data(), pool.data());
    for (std::size_t i = 0; i < pool.size(); ++i) {
        EXPECT_NE(&again[i], &pool[i]);
        EXPECT_EQ(again[i].id, pool[i].id);
        EXPECT_EQ(again[i].title, pool[i].title);
        EXPECT_EQ(again[i].description, pool[i].description);
        EXPECT_EQ(again[i].color, pool[i].color);
        // Stateless actions are shared between pools.
        EXPECT_EQ(again[i].apply, pool[i].apply);
        // Equality also holds for the nine stackable records, where both sides are null. The
        // comparison needs plain pointers; two std::function objects cannot be compared like this.
        EXPECT_EQ(again[i].available, pool[i].available);
    }
}

TEST_F(AbilityPool, OneOffSwitchesLeaveTheOfferOnceTakenAndReturnNextRun) {
    EXPECT_EQ(AvailableIds().size(), 12u) << "a fresh hero may take everything";

    Pick("fire");
    std::vector<std::string> ids = AvailableIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "fire"), 0);
    EXPECT_EQ(ids.size(), 11u);

    Pick("ice");
    Pick("helper");
    // The twelve less fire, ice and helper, in pool order. Comparing vectors checks the order of
    // the offer as well as its contents.
    const std::vector<std::string> nine = {"multishot", "ricochet", "petals", "speed", "big",
                                           "pierce",    "rapid",    "hearty", "power"};
    EXPECT_EQ(AvailableIds(), nine);

    // The stackable ones stay on offer however often they were taken.
    for (int i = 0; i < 5; ++i) Pick("multishot");
    EXPECT_EQ(AvailableIds(), nine);

    // The pool is not rebuilt after this reset, so the count of 12 shows that availability is
    // worked out from the hero's state at each call.
    hero->ResetForRun({0.0f, -1.5f, 0.0f});
    EXPECT_EQ(AvailableIds().size(), 12u) << "fire, ice and helper come back in a new run";
}

// Reads all figures, edits only the ones a power-up should change, applies it and compares the
// full set. An unwanted side effect therefore fails just as a missing effect does.
TEST_F(AbilityPool, EachPowerUpChangesExactlyItsOwnFigures) {
    struct Case {
        const char* id;
        std::function<void(HeroFigures&)> expect;
    };
    // Expected values start from a fresh hero. Counts go from 0 to 1, speed is 5.2 * 1.12 = 5.824,
    // and the interval is 0.45 * 0.78 = 0.351. Hearty heals 30 from 100, but stops at the new
    // maximum of 115.
    const std::vector<Case> cases = {
        {"multishot", [](HeroFigures& f) { f.projectileCount = 1; }},
        {"ricochet", [](HeroFigures& f) { f.ricochetCount = 1; }},
        {"fire", [](HeroFigures& f) { f.fireSeeds = true; }},
        {"ice", [](HeroFigures& f) { f.iceSeeds = true; }},
        {"petals", [](HeroFigures& f) { f.orbitingPetals = 1; }},
        {"speed", [](HeroFigures& f) { f.moveSpeed = 5.2f * 1.12f; }},
        {"big", [](HeroFigures& f) { f.seedScale = 1.45f; f.damageMult = 1.2f; }},
        {"pierce", [](HeroFigures& f) { f.pierceCount = 1; }},
        {"rapid", [](HeroFigures& f) { f.fireInterval = 0.45f * 0.78f; }},
        {"helper", [](HeroFigures& f) { f.secondSprout = true; }},
        {"hearty", [](HeroFigures& f) { f.maxHp = 115.0f; f.currentHp = 115.0f; }},
        {"power", [](HeroFigures& f) { f.damageMult = 1.18f; }},
    };
    // Catches a power-up added to the pool without a case here.
    ASSERT_EQ(cases.size(), pool.size());
    for (const Case& c : cases) {
        // Without this reset the effects of earlier cases would pile up and the absolute values in
        // the table would no longer fit.
        hero->ResetForRun({0.0f, -1.5f, 0.0f});
        // Read after the reset and before Pick(), so that want holds the untouched figures plus
        // the expected edit.
        HeroFigures want = HeroFigures::Of(*hero);
        c.expect(want);
        Pick(c.id);
        ExpectSameFigures(HeroFigures::Of(*hero), want, c.id);
    }
}

TEST_F(AbilityPool, MultipliersCompoundAndCountsAddUp) {
    // Two picks multiply: 1.45 * 1.45 = 2.1025 for size and 1.2 * 1.2 = 1.44 for damage. Adding
    // the percentages would give 1.9 and 1.4.
    Pick("big");
    Pick("big");
    EXPECT_NEAR(Stats().seedScale, 2.1025f, 1e-5f);
    EXPECT_NEAR(Stats().damageMult, 1.44f, 1e-5f);

    // Both power-ups scale damageMult, so either order must reach 1.2 * 1.18 = 1.416, and with a
    // base damage of 10 an effective 14.16.
    for (const auto& order : {std::vector<std::string>{"big", "power"}, std::vector<std::string>{"power", "big"}}) {
        hero->ResetForRun({0.0f, -1.5f, 0.0f});
        for (const std::string& id : order) Pick(id);
        EXPECT_NEAR(Stats().damageMult, 1.416f, 1e-5f) << order[0] << " then " << order[1];
        EXPECT_NEAR(Stats().EffectiveDamage(), 14.16f, 1e-4f);
    }

    hero->ResetForRun({0.0f, -1.5f, 0.0f});
    for (int i = 0; i < 3; ++i) Pick("rapid");
    // 0.78 cubed is 0.474552. Dividing by the base interval checks the factor alone, whatever the
    // starting interval is.
    EXPECT_NEAR(Stats().fireInterval / Stats().baseFireInterval, 0.474552f, 1e-5f);

    hero->ResetForRun({0.0f, -1.5f, 0.0f});
    Pick("speed");
    Pick("speed");
    EXPECT_NEAR(Stats().moveSpeed, 5.2f * 1.12f * 1.12f, 1e-5f);

    // No reset is needed first, as only speed was taken since the last one and the four counts are
    // still 0.
    for (int i = 0; i < 3; ++i) {
        Pick("multishot");
        Pick("ricochet");
        Pick("pierce");
        Pick("petals");
    }
    EXPECT_EQ(Stats().projectileCount, 3);
    EXPECT_EQ(Stats().ricochetCount, 3);
    EXPECT_EQ(Stats().pierceCount, 3);
    EXPECT_EQ(Stats().orbitingPetals, 3);
}

TEST_F(AbilityPool, HeartyRaisesTheMaximumBeforeHealingAndTellsListenersOnce) {
    int changes = 0;
    Health().OnHealthChanged.Add([&] { ++changes; });

    // Taken at 100 of 100. With the maximum raised first, 100 + 30 is cut to 115; healing first
    // would have been cut to 100.
    Pick("hearty");
    EXPECT_FLOAT_EQ(Health().maxHp, 115.0f);
    EXPECT_FLOAT_EQ(Health().currentHp, 115.0f) << "the heal may use the 15 new points";
    EXPECT_EQ(changes, 1);

    hero->ResetForRun({0.0f, -1.5f, 0.0f});
    Health().currentHp = 40.0f;
    // Zeroed after the reset and the direct write, so only notifications from the next Pick() are
    // counted. The heal then gives 40 + 30 = 70, well below the cap.
    changes = 0;
    Pick("hearty");
    EXPECT_FLOAT_EQ(Health().maxHp, 115.0f);
    EXPECT_FLOAT_EQ(Health().currentHp, 70.0f);
    EXPECT_EQ(changes, 1);

    // Stacks for the run, and the next run starts back at 100 of 100.
    Pick("hearty");
    // The second pick adds to the first: the maximum goes from 115 to 130 and the health from 70
    // to 100, with no cap reached.
    EXPECT_FLOAT_EQ(Health().maxHp, 130.0f);
    EXPECT_FLOAT_EQ(Health().currentHp, 100.0f);
    hero->ResetForRun({0.0f, -1.5f, 0.0f});
    EXPECT_FLOAT_EQ(Health().maxHp, 100.0f);
    EXPECT_FLOAT_EQ(Health().currentHp, 100.0f);
}
