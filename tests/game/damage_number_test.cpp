// Damage numbers: the text's rounding, where and how a popup starts, how it
// rises and fades, and the pool's reuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Scripts/DamageNumber.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/render/WorldText.h"

namespace {

// Floating number popups are started with DamageNumber::Spawn and moved on by stepping a scene,
// and their text, position, velocity, life and active flag are then read back. Spawn takes the
// first inactive popup from a shared pool or adds one, and a popup switches itself off once its
// life has run out. Several tests let a popup expire, tune its maxLife and spawn again, because
// the tuning sits on the pooled object and counts from its next start. FormatAmount is tested
// alone, without a scene.
class DamageNumberTest : public ::testing::Test {
protected:
    // The pool is static and outlasts a test's scene, so leftovers from an earlier test would
    // upset the checks on pool size and on entry 0.
    void SetUp() override { DamageNumber::ResetForTests(); }
    Scene scene;
};

}  // namespace

TEST(DamageNumberText, RoundsHalfToEven) {
    struct Case {
        float amount;
        const char* text;
    };
    // Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2. 0.875 is no tie and goes
    // to 1, and -0.4 must come out as "0" without a minus sign.
    const Case cases[] = {
        {0.4f, "0"},   {0.5f, "0"},     {1.5f, "2"},    {2.5f, "2"},     {3.5f, "4"},
        {10.5f, "10"}, {11.5f, "12"},   {-2.5f, "-2"},  {-3.5f, "-4"},   {-0.4f, "0"},
        {0.0f, "0"},   {7.49f, "7"},    {7.51f, "8"},   {1234567.0f, "1234567"},
        {0.875f, "1"}, {-1.6f, "-2"},
    };
    for (const Case& c : cases) EXPECT_EQ(DamageNumber::FormatAmount(c.amount), c.text) << c.amount;
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these inputs
    // need their own handling: NaN reads as 0, and the others stop at the ends of the signed
    // 64-bit range.
    EXPECT_EQ(DamageNumber::FormatAmount(std::nanf("")), "0");
    EXPECT_EQ(DamageNumber::FormatAmount(std::numeric_limits<float>::infinity()), "9223372036854775807");
    EXPECT_EQ(DamageNumber::FormatAmount(-1e30f), "-9223372036854775808");
}

TEST_F(DamageNumberTest, SpawnsAboveThePointWithItsDrawsInOrder) {
    // The generator is seeded twice with the same value: first to note the two draws, then to let
    // Spawn make them itself. Spawn has to draw the sideways offset before the sideways speed, or
    // both comparisons fail.
    Random::InitState(5);
    const float jx = Random::Range(-0.25f, 0.25f);
    const float vx = Random::Range(-0.3f, 0.3f);
    Random::InitState(5);
    DamageNumber::Spawn(scene, {1, 2, 0}, 12.5f, {0.55f, 0.85f, 1.0f, 0.3f});
    ASSERT_EQ(DamageNumber::Pool().size(), 1u);
    DamageNumber* d = DamageNumber::Pool()[0].Get();
    EXPECT_EQ(d->Object().Name(), "DamageNumber");
    EXPECT_EQ(d->Object().Parent(), nullptr);
    EXPECT_TRUE(d->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(d->Object().Position().x, 1.0f + jx);
    // The height is the given 2 plus a fixed 0.45; only x gets a random offset.
    EXPECT_FLOAT_EQ(d->Object().Position().y, 2.45f);
    EXPECT_EQ(d->Velocity(), Vec3(vx, 1.6f, 0));
    EXPECT_EQ(d->Life(), 0.7f);
    WorldText* label = d->Label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "12");
    EXPECT_EQ(label->color, Rgba(0.55f, 0.85f, 1.0f, 0.3f)) << "the colour as given until the first step";
    EXPECT_EQ(label->anchor, TextAnchor::MiddleCenter);
    EXPECT_EQ(label->alignment, TextAlignment::Center);
    EXPECT_EQ(label->fontSize, 48);
    EXPECT_EQ(label->characterSize, 0.22f);
    EXPECT_EQ(label->sortingOrder, 10);
}

TEST_F(DamageNumberTest, RisesSlowsAndFadesOutIn0_7Seconds) {
    DamageNumber::Spawn(scene, {0, 0, 0}, 3.0f, Rgba::White());
    DamageNumber* d = DamageNumber::Pool()[0].Get();
    const Vec3 start = d->Object().Position();
    const Vec3 v0 = d->Velocity();
    scene.Step(0.1f);
    EXPECT_NEAR(d->Object().Position().y - start.y, 0.16f, 1e-5f) << "moved by the velocity before the slow-down";
    EXPECT_NEAR(d->Object().Position().x - start.x, v0.x * 0.1f, 1e-6f);
    // The rise loses 1.2 units a second each second, so 0.12 in this step, while the sideways
    // speed stays as it was.
    EXPECT_NEAR(d->Velocity().y, 1.6f - 0.12f, 1e-5f);
    EXPECT_EQ(d->Velocity().x, v0.x);
    // Alpha is the share of life left: 0.6 of 0.7 s, about 0.857.
    EXPECT_NEAR(d->Label()->color.a, 0.6f / 0.7f, 1e-5f);
    EXPECT_EQ(d->Label()->color.r, 1.0f);
    for (int i = 0; i < 5; ++i) scene.Step(0.1f);
    EXPECT_TRUE(d->Object().ActiveSelf());
    scene.Step(0.1f);
    EXPECT_FALSE(d->Object().ActiveSelf());
    // The comparison is exact, so rounding in the seven subtractions must not leave a small rest
    // or a negative alpha.
    EXPECT_EQ(d->Label()->color.a, 0.0f);
    // Seven steps of 0.1 s at 1.6, 1.48, ... 0.88 units a second (about 0.83
    // in the limit of small steps).
    EXPECT_NEAR(d->Object().Position().y - start.y, 0.868f, 1e-5f);
    // Sideways speed is at most 0.3, which over 0.7 s gives 0.21 units.
    EXPECT_LE(std::fabs(d->Object().Position().x - start.x), 0.21f + 1e-5f);
}

TEST_F(DamageNumberTest, PoolGrowsToThePeakAndReusesTheEarliestFreeEntry) {
    DamageNumber::Spawn(scene, {0, 0, 0}, 1.0f, Rgba::White());
    DamageNumber::Spawn(scene, {0, 0, 0}, 2.0f, Rgba::White());
    ASSERT_EQ(DamageNumber::Pool().size(), 2u);
    DamageNumber* first = DamageNumber::Pool()[0].Get();
    DamageNumber* second = DamageNumber::Pool()[1].Get();
    EXPECT_NE(first, second);
    // Changed by hand: a reused popup keeps what was set when it was made.
    first->Label()->fontSize = 30;
    // Eight steps make 0.8 s, past the 0.7 s life, so both entries are free and the next Spawn has
    // a choice.
    for (int i = 0; i < 8; ++i) scene.Step(0.1f);
    EXPECT_FALSE(first->Object().ActiveSelf());
    EXPECT_FALSE(second->Object().ActiveSelf());
    DamageNumber::Spawn(scene, {4, 4, 0}, 9.0f, Rgba::White());
    EXPECT_EQ(DamageNumber::Pool().size(), 2u);
    EXPECT_TRUE(first->Object().ActiveSelf());
    EXPECT_FALSE(second->Object().ActiveSelf());
    EXPECT_EQ(first->Label()->text, "9");
    EXPECT_EQ(first->Label()->color.a, 1.0f);
    EXPECT_EQ(first->Life(), 0.7f);
    EXPECT_EQ(first->Label()->fontSize, 30);
    EXPECT_NEAR(first->Object().Position().y, 4.45f, 1e-6f);
}

// The pool's quick search must pick what a walk from the front would.
TEST_F(DamageNumberTest, PoolSearchMatchesAWalkFromTheFront) {
    Random::InitState(4);
    for (int round = 0; round < 300; ++round) {
        const int hits = Random::Range(0, 5);
        for (int k = 0; k < hits; ++k) {
            // The expected entry has to be found before Spawn runs, since Spawn switches it on.
            DamageNumber* expected = nullptr;
            for (const auto& p : DamageNumber::Pool())
                if (!p->Object().ActiveSelf()) {
                    expected = p.Get();
                    break;
                }
            const std::size_t before = DamageNumber::Pool().size();
            DamageNumber::Spawn(scene, {0, 0, 0}, 1.0f, Rgba::White());
            DamageNumber* got = nullptr;
            // The popup just started is the one whose life still equals its maxLife. Those started
            // earlier in this round had maxLife redrawn after their start, so they no longer
            // match.
            for (const auto& p : DamageNumber::Pool())
                if (p->Object().ActiveSelf() && p->Life() == p->maxLife) got = p.Get();
            if (expected) {
                ASSERT_EQ(got, expected) << "round " << round;
                ASSERT_EQ(DamageNumber::Pool().size(), before);
            } else {
                // With no free entry the pool must grow by exactly one, at the back.
                ASSERT_EQ(DamageNumber::Pool().size(), before + 1) << "round " << round;
                ASSERT_EQ(got, DamageNumber::Pool().back().Get());
            }
            // Vary the lives so popups fade out of creation order.
            if (got) got->maxLife = Random::Range(0.1f, 1.0f);
        }
        scene.Step(Random::Range(0.0f, 0.2f));
    }
}

TEST_F(DamageNumberTest, EntriesOfAGoneSceneAreDropped) {
    {
        Scene other;
        DamageNumber::Spawn(other, {0, 0, 0}, 1.0f, Rgba::White());
    }
    // The dead entry stays in the pool after its scene is gone; the next Spawn clears it out,
    // which is why the size is 1 both before and after.
    ASSERT_EQ(DamageNumber::Pool().size(), 1u);
    DamageNumber::Spawn(scene, {0, 0, 0}, 1.0f, Rgba::White());
    ASSERT_EQ(DamageNumber::Pool().size(), 1u);
    EXPECT_EQ(&DamageNumber::Pool()[0]->GetScene(), &scene);
}

// A popup with no life to run (a lifetime tuned to 0, or not a number) goes at
// its first frame step instead of showing for ever and never being reused.
TEST_F(DamageNumberTest, APopupWithoutLifeGoesAtItsFirstStep) {
    for (float maxLife : {0.0f, -1.0f, std::nanf("")}) {
        DamageNumber::ResetForTests();
        DamageNumber::Spawn(scene, {0, 0, 0}, 5.0f, Rgba::White());
        DamageNumber* d = DamageNumber::Pool()[0].Get();
        // The first popup runs out its normal 0.7 s here, so that the Spawn below reuses this
        // object with the tuned maxLife.
        for (int i = 0; i < 3; ++i) scene.Step(0.3f);
        ASSERT_FALSE(d->Object().ActiveSelf());
        d->maxLife = maxLife;
        DamageNumber::Spawn(scene, {0, 0, 0}, 5.0f, Rgba::White());
        ASSERT_TRUE(d->Object().ActiveSelf());
        scene.Step(0.1f);
        // Ordered comparisons with NaN are false, so an end test of the form "life <= 0" would
        // never stop the NaN case.
        EXPECT_FALSE(d->Object().ActiveSelf()) << "maxLife " << maxLife;
        DamageNumber::Spawn(scene, {0, 0, 0}, 6.0f, Rgba::White());
        EXPECT_EQ(DamageNumber::Pool().size(), 1u) << "reused, maxLife " << maxLife;
    }
}

// Steps that use up the life exactly (binary fractions) end the popup in the
// step that reaches 0, fully faded.
TEST_F(DamageNumberTest, ALifeRunDownToExactlyZeroEndsThatStep) {
    DamageNumber::Spawn(scene, {0, 0, 0}, 1.0f, Rgba::White());
    DamageNumber* d = DamageNumber::Pool()[0].Get();
    for (int i = 0; i < 3; ++i) scene.Step(0.3f);
    ASSERT_FALSE(d->Object().ActiveSelf());
    d->maxLife = 0.5f;
    DamageNumber::Spawn(scene, {0, 0, 0}, 1.0f, Rgba::White());
    ASSERT_TRUE(d->Object().ActiveSelf());
    // 0.5 and 0.25 are exact in binary, so life is exactly 0.25 and alpha exactly 0.25 / 0.5.
    scene.Step(0.25f);
    EXPECT_TRUE(d->Object().ActiveSelf());
    EXPECT_EQ(d->Label()->color.a, 0.5f);
    scene.Step(0.25f);
    // A life of exactly 0 already counts as over; a test for "below 0" would show the popup for
    // one more step.
    EXPECT_EQ(d->Life(), 0.0f);
    EXPECT_FALSE(d->Object().ActiveSelf());
    EXPECT_EQ(d->Label()->color.a, 0.0f);
}
