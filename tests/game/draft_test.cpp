// The draft screen: its panel and cards, offers that never repeat and never
// hold a taken one-off, the lightened card colours, picks pressed through the
// pointer once the cards have risen into place (and never by a press begun
// before), and indices outside the offer doing nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Scripts/AbilityDraft.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/SoundManager.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "support/ScreenScene.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

// The draft screen is run inside a scripted UI and checked through its widgets, its current offer
// and the hero's figures. Show draws an offer and fills the cards, which then rise for a short
// time; a press on a ready card ends in Choose, which applies the ability, hides the panel and
// lets the game manager go on to the next room. Tests that click therefore wait for the cards
// first. HeroFigures snapshots taken before and after a pick tell whether an ability was applied,
// and only once.
struct AbilityDraftTestAccess {
    // Calling Choose directly goes past the button and the wait for the cards, so a pick made this
    // way counts even in the frame of Show.
    static void Choose(AbilityDraft& d, int idx) { d.Choose(idx); }
};

namespace {

using SF = SpriteFactory;

// The ASSERT below leaves only this helper, not the calling test, so a missing widget is reported
// and the test runs on.
void ExpectAnchors(const SceneObject& obj, Vec2 min, Vec2 max) {
    const Widget* w = obj.GetBehaviour<Widget>();
    ASSERT_NE(w, nullptr) << obj.Name();
    EXPECT_NEAR(w->anchorMin.x, min.x, 1e-6f) << obj.Name();
    EXPECT_NEAR(w->anchorMin.y, min.y, 1e-6f) << obj.Name();
    EXPECT_NEAR(w->anchorMax.x, max.x, 1e-6f) << obj.Name();
    EXPECT_NEAR(w->anchorMax.y, max.y, 1e-6f) << obj.Name();
    // With a zero size delta the box is given by the anchors alone, as fractions of the parent,
    // and scales with it.
    EXPECT_EQ(w->sizeDelta, (Vec2{0.0f, 0.0f})) << obj.Name();
}

void ExpectColorNear(Rgba a, Rgba b, const std::string& what) {
    EXPECT_NEAR(a.r, b.r, 1e-6f) << what;
    EXPECT_NEAR(a.g, b.g, 1e-6f) << what;
    EXPECT_NEAR(a.b, b.b, 1e-6f) << what;
    EXPECT_NEAR(a.a, b.a, 1e-6f) << what;
}

// What a power-up may change on the hero.
struct HeroFigures {
    int projectileCount, ricochetCount, pierceCount, orbitingPetals;
    bool fireSeeds, iceSeeds, secondSprout;
    float moveSpeed, fireInterval, seedScale, damageMult, maxHp, currentHp;

    // A power-up that changes only a figure not listed here would look as if it had done nothing,
    // so a new kind of stat has to be added to the fields and to this list.
    static HeroFigures Of(const PlayerController& hero) {
        const PlayerStats& st = *hero.Stats();
        const PlayerHealth& h = *hero.Health();
        // The values are matched to the fields by position, so both lists must keep the same
        // order.
        return {st.projectileCount, st.ricochetCount, st.pierceCount, st.orbitingPetals, st.fireSeeds,
                st.iceSeeds,        st.secondSprout,  st.moveSpeed,   st.fireInterval,   st.seedScale,
                st.damageMult,      h.maxHp,          h.currentHp};
    }
    // Floats are compared exactly. That works because the compared snapshots come from the same
    // steps applied to the same reset hero.
    bool operator==(const HeroFigures&) const = default;
};

// The fixture has a hero and a draft screen but no game manager; tests that need the run's states
// add one themselves.
class DraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio = std::make_shared<RecordingAudioOutput>();
        AudioOutput::SetCurrent(audio);
        hero = s.scene.CreateObject("Player")->AddBehaviour<PlayerController>();
        draft = s.AddScreen<AbilityDraft>("AbilityDraft");
    }
    // The current output is set through a static call and would otherwise still be this test's
    // recorder when the next test begins.
    void TearDown() override { AudioOutput::SetCurrent(nullptr); }

    // Let the cards rise into place, as a player reads them before tapping.
    void WaitForCards() { ASSERT_TRUE(s.host.RunUntil([&] { return draft->CardsReady(); }, 120)); }
    // Cards are looked up by name on each call, so a renamed card is no longer found here.
    SceneObject* Card(int i) const { return draft->Panel()->FindChild("DraftCard" + std::to_string(i)); }
    const Text* CardLabel(int i, const char* name) const { return Card(i)->FindChild(name)->GetBehaviour<Text>(); }
    std::vector<std::string> OfferIds() const {
        std::vector<std::string> ids;
        for (const AbilityDef& a : draft->CurrentChoices()) ids.push_back(a.id);
        return ids;
    }
    // Returns with the run in the Draft state and the cards still rising, so callers that click
    // must call WaitForCards first.
    GameManager* AddGameManagerInDraft() {
        GameManager* gm = s.scene.CreateObject("GameManager")->AddBehaviour<GameManager>();
        gm->draft = draft;
        gm->player = hero;
        s.host.Step();
        gm->StartRun();
        gm->OnRoomCleared();  // no room manager: room 0 is not the last, so the draft opens
        return gm;
    }

    ScreenScene s;
    std::shared_ptr<RecordingAudioOutput> audio;
    PlayerController* hero = nullptr;
    AbilityDraft* draft = nullptr;
};

}  // namespace

TEST_F(DraftTest, BuildsAHiddenPanelWithAHeadingAndThreeCards) {
    ExpectAnchors(draft->Object(), {0, 0}, {1, 1});
    SceneObject* panel = draft->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "DraftPanel");
    EXPECT_EQ(panel->Parent(), &draft->Object());
    EXPECT_FALSE(panel->ActiveSelf()) << "the screen starts hidden";
    EXPECT_FALSE(draft->IsShown());
    ExpectAnchors(*panel, {0, 0}, {1, 1});
    const Image* bg = panel->GetBehaviour<Image>();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->sprite, SF::RoundedRect({0.1f, 0.16f, 0.1f, 0.72f}, 128, 128, 0.05f));
    EXPECT_EQ(bg->type, ImageType::Simple);
    EXPECT_TRUE(bg->hitTarget);

    // The heading is child 0, which puts card i at child i + 1.
    const auto& kids = panel->Children();
    ASSERT_EQ(kids.size(), 4u);
    const Text* heading = kids[0]->GetBehaviour<Text>();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(kids[0]->Name(), "Text");
    EXPECT_EQ(heading->text, "Room cleared! Pick a power-up");
    EXPECT_EQ(heading->fontSize, 40);
    EXPECT_EQ(heading->color, SF::Cream);
    EXPECT_EQ(heading->alignment, TextAnchor::MiddleCenter);
    ExpectAnchors(*kids[0], {0.10f, 0.78f}, {0.90f, 0.92f});

    // Each card is 0.295 of the panel wide with gaps of 0.02: 0.06 to 0.355, then 0.375 to 0.67,
    // then 0.69 to 0.985.
    const float x0[] = {0.06f, 0.375f, 0.69f};
    const float x1[] = {0.355f, 0.67f, 0.985f};
    for (int i = 0; i < 3; ++i) {
        SceneObject* card = kids[static_cast<std::size_t>(i) + 1];
        SCOPED_TRACE(i);
        EXPECT_EQ(card->Name(), "DraftCard" + std::to_string(i));
        ExpectAnchors(*card, {x0[i], 0.18f}, {x1[i], 0.72f});
        const Image* face = card->GetBehaviour<Image>();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->sprite, SF::RoundedRect(SF::Cream, 128, 160, 0.1f));
        EXPECT_EQ(face->type, ImageType::Simple);
        EXPECT_TRUE(face->hitTarget);
        EXPECT_NE(card->GetBehaviour<Button>(), nullptr);

        ASSERT_EQ(card->Children().size(), 2u);
        const Text* title = card->Children()[0]->GetBehaviour<Text>();
        EXPECT_EQ(card->Children()[0]->Name(), "CardTitle");
        EXPECT_EQ(title->text, "");
        EXPECT_EQ(title->fontSize, 30);
        EXPECT_EQ(title->color, SF::InkDark);
        EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
        // The title must let presses through to the card beneath it, or tapping the words would
        // not pick.
        EXPECT_FALSE(title->hitTarget);
        ExpectAnchors(*card->Children()[0], {0.06f, 0.68f}, {0.94f, 0.95f});

        const Text* desc = card->Children()[1]->GetBehaviour<Text>();
        EXPECT_EQ(card->Children()[1]->Name(), "CardDesc");
        EXPECT_EQ(desc->text, "");
        EXPECT_EQ(desc->fontSize, 21);
        EXPECT_EQ(desc->color, SF::InkDark);
        EXPECT_EQ(desc->alignment, TextAnchor::UpperCenter);
        EXPECT_EQ(desc->horizontalOverflow, HorizontalOverflow::Wrap);
        EXPECT_EQ(desc->verticalOverflow, VerticalOverflow::Overflow) << "lines below the box are still drawn";
        ExpectAnchors(*card->Children()[1], {0.08f, 0.08f}, {0.92f, 0.66f});
    }

    // Each card is built whole before the next: card, title, description.
    std::vector<std::string> order;
    // The heading is left out, since only the order within and between the cards matters here.
    for (const SceneObject* o : s.scene.Objects())
        if (o->IsDescendantOf(panel) && o != kids[0]) order.push_back(o->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"DraftCard0", "CardTitle", "CardDesc", "DraftCard1", "CardTitle",
                                               "CardDesc", "DraftCard2", "CardTitle", "CardDesc"}));
}

TEST_F(DraftTest, ShowFillsThreeDistinctCardsInLightenedColoursAndPlaysTheCue) {
    SoundManager* sound = s.scene.CreateObject("SoundManager")->AddBehaviour<SoundManager>();
    // A clip with a known name is put in so that the recorded play can be told apart from other
    // sounds.
    sound->draftClip = std::make_shared<const AudioClip>("draft", 22050, std::vector<float>(64, 0.1f));

    draft->Show();
    EXPECT_TRUE(draft->Panel()->ActiveSelf());
    ASSERT_EQ(draft->CurrentChoices().size(), 3u);
    const std::vector<std::string> ids = OfferIds();
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const AbilityDef& a = draft->CurrentChoices()[static_cast<std::size_t>(i)];
        EXPECT_TRUE(Card(i)->ActiveSelf());
        EXPECT_EQ(CardLabel(i, "CardTitle")->text, a.title);
        EXPECT_EQ(CardLabel(i, "CardDesc")->text, a.description);
        ExpectColorNear(Card(i)->GetBehaviour<Image>()->color, TowardsWhite(a.color, 0.55f), a.id);
    }
    // Exactly one play: filling three cards must not sound the cue three times.
    ASSERT_EQ(audio->Plays().size(), 1u);
    EXPECT_EQ(audio->Plays()[0].clipName, "draft");
    EXPECT_EQ(audio->Plays()[0].pitch, 1.0f);
}

TEST_F(DraftTest, CardColoursAreTheAbilityColourMovedFiftyFivePercentToWhite) {
    // Keep drawing until both a SunYellow ability and ice have been shown.
    std::map<std::string, Rgba> seen;
    // The loop ends once all 12 abilities have been seen; the limit of 400 draws makes a missing
    // one fail the test instead of hanging it.
    for (int draw = 0; draw < 400 && seen.size() < 12; ++draw) {
        draft->Show();
        for (int i = 0; i < 3; ++i) seen[draft->CurrentChoices()[static_cast<std::size_t>(i)].id] =
            Card(i)->GetBehaviour<Image>()->color;
    }
    ASSERT_EQ(seen.size(), 12u) << "every ability turns up sooner or later";
    // Each channel moves 55 percent of its way to 1: a green of 0.85 becomes 0.85 + 0.15 × 0.55 =
    // 0.9325, and a blue of 0.25 becomes 0.25 + 0.75 × 0.55 = 0.6625.
    ExpectColorNear(seen["multishot"], {1.0f, 0.9325f, 0.6625f, 1.0f}, "SunYellow");
    ExpectColorNear(seen["rapid"], {1.0f, 0.9325f, 0.6625f, 1.0f}, "SunYellow");
    ExpectColorNear(seen["ice"], {0.7975f, 0.9325f, 1.0f, 1.0f}, "ice");
    ExpectColorNear(seen["hearty"], {0.9775f, 0.7525f, 0.7525f, 1.0f}, "hearty");
}

TEST_F(DraftTest, OffersNeverRepeatAndLeaveOutTakenOneOffs) {
    std::map<std::string, int> counts;
    for (int draw = 0; draw < 300; ++draw) {
        draft->Show();
        const std::vector<std::string> ids = OfferIds();
        ASSERT_EQ(ids.size(), 3u);
        ASSERT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u) << "draw " << draw;
        for (const std::string& id : ids) ++counts[id];
    }
    // 900 cards over 12 abilities: each should come close to 75.
    for (const auto& [id, n] : counts) EXPECT_GT(n, 30) << id << " is hardly ever offered";
    // An ability that was never offered has no entry in the map, so the loop above would miss it;
    // the count of keys catches it.
    EXPECT_EQ(counts.size(), 12u);

    PlayerStats& st = *hero->Stats();
    st.fireSeeds = true;
    st.iceSeeds = true;
    st.secondSprout = true;
    const std::set<std::string> oneOffs{"fire", "ice", "helper"};
    // With the three one-offs taken, nine abilities are left, still enough for three different
    // cards.
    for (int draw = 0; draw < 200; ++draw) {
        draft->Show();
        for (const std::string& id : OfferIds()) ASSERT_EQ(oneOffs.count(id), 0u) << id << " was already taken";
    }

    // A new run makes them available again.
    hero->ResetForRun({0.0f, -1.5f, 0.0f});
    std::set<std::string> back;
    for (int draw = 0; draw < 200; ++draw) {
        draft->Show();
        for (const std::string& id : OfferIds())
            if (oneOffs.count(id)) back.insert(id);
    }
    // Equality asks for all three to come back, not just one of them.
    EXPECT_EQ(back, oneOffs);
}

TEST_F(DraftTest, PressingACardAppliesItsAbilityHidesTheScreenAndStartsTheNextRoom) {
    GameManager* gm = AddGameManagerInDraft();
    ASSERT_EQ(gm->State(), GameState::Draft);
    ASSERT_TRUE(draft->IsShown()) << "the game manager opens the draft";

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each round starts from the same reset hero, which makes the result comparable with the
        // pick repeated by hand at the end of the round.
        hero->ResetForRun({0.0f, -1.5f, 0.0f});
        // The first draft was already opened by the helper; later rounds start in Playing and have
        // to clear a room again.
        if (i > 0) gm->OnRoomCleared();
        ASSERT_EQ(gm->State(), GameState::Draft);
        WaitForCards();
        // The ability is copied, so it can still be applied below whatever happens to the offer in
        // between.
        const AbilityDef picked = draft->CurrentChoices()[static_cast<std::size_t>(i)];
        const HeroFigures before = HeroFigures::Of(*hero);

        // Card 1 is pressed on its title label, the others in their middle.
        SceneObject* target = i == 1 ? Card(1)->FindChild("CardTitle") : Card(i);
        // The click goes to the middle of the target's rectangle on screen, so the hit test and
        // the button are covered as well.
        s.Click(s.RectOf(*target).Center());
        EXPECT_FALSE(draft->IsShown());
        EXPECT_EQ(gm->State(), GameState::Playing) << "OnDraftChosen continues the run";
        EXPECT_EQ(draft->CurrentChoices()[static_cast<std::size_t>(i)].id, picked.id)
            << "the offer is kept until the next Show";

        // Exactly that ability, once: the same as applying it by hand.
        const HeroFigures after = HeroFigures::Of(*hero);
        EXPECT_FALSE(after == before) << picked.id << " changed nothing";
        // The hero is reset and given the ability once by hand. Had the press applied it twice, a
        // stat that adds up would differ here.
        hero->ResetForRun({0.0f, -1.5f, 0.0f});
        picked.apply(*hero);
        EXPECT_TRUE(HeroFigures::Of(*hero) == after) << picked.id;
    }
}

TEST_F(DraftTest, IndicesOutsideTheOfferChangeNothing) {
    GameManager* gm = AddGameManagerInDraft();
    const HeroFigures before = HeroFigures::Of(*hero);
    const std::vector<std::string> offer = OfferIds();
    // The values are just below and just past the valid 0 to 2, far outside, and the smallest int.
    // That last one is written as a subtraction because 2147483648 does not fit an int, and the
    // list needs elements of one type.
    for (int idx : {-1, 3, 100, -2147483647 - 1}) {
        AbilityDraftTestAccess::Choose(*draft, idx);
        EXPECT_TRUE(draft->IsShown()) << idx;
        EXPECT_EQ(gm->State(), GameState::Draft) << idx;
    }
    EXPECT_TRUE(HeroFigures::Of(*hero) == before) << "no ability was applied";
    EXPECT_EQ(OfferIds(), offer);

    // Before any Show there is no offer at all: even card 0 does nothing.
    AbilityDraft* fresh = s.AddScreen<AbilityDraft>("Fresh");
    // The offer is empty, so a check against a fixed count of three cards would not be enough; the
    // index has to be held against the offer's own size.
    AbilityDraftTestAccess::Choose(*fresh, 0);
    EXPECT_EQ(gm->State(), GameState::Draft);
}

TEST_F(DraftTest, ThePanelSwallowsPressesAndAPressThatLeavesACardDoesNotPick) {
    // A button beneath the draft over the whole screen shows where presses leak.
    int leaked = 0;
    // Created before Front, so it lies beneath it: later siblings get the press first.
    SceneObject* under = s.scene.CreateObject("Under", s.uiObject);
    Widget::Of(*under).Stretch();
    Widget::Of(UIHelper::MakeButton(*under, "Beneath", 20, SF::Cream, [&] { ++leaked; })->Object()).Stretch();
    SceneObject* front = s.scene.CreateObject("Front", s.uiObject);
    Widget::Of(*front).Stretch();
    // Moving the draft under Front puts the whole screen above the button that counts leaks.
    draft->Object().SetParent(front);

    // This also proves that the button beneath can be reached; without it, the unchanged count
    // further down would mean nothing.
    s.Click({10.0f, 10.0f});
    EXPECT_EQ(leaked, 1) << "a hidden draft takes no presses";

    GameManager* gm = AddGameManagerInDraft();
    WaitForCards();
    // The rectangles are read after the wait, because the cards move until then.
    const ScreenRect c0 = s.RectOf(*Card(0));
    const ScreenRect c1 = s.RectOf(*Card(1));
    s.Click({10.0f, 10.0f});
    s.Click({(c0.x1 + c1.x0) * 0.5f, c0.Center().y});  // the gap between two cards
    s.Click(s.RectOf(*draft->Panel()->Children()[0]).Center());  // the heading
    EXPECT_EQ(leaked, 1) << "the panel takes every press on the screen";
    EXPECT_EQ(gm->State(), GameState::Draft);

    // Pressed on a card, let go over the next one: no pick at all.
    s.Drag(c0.Center(), c1.Center());
    EXPECT_EQ(gm->State(), GameState::Draft);
    EXPECT_TRUE(draft->IsShown());

    // A finger works like the mouse.
    s.Touch(c1.Center(), c1.Center());
    EXPECT_EQ(gm->State(), GameState::Playing);
    EXPECT_FALSE(draft->IsShown());
}

TEST_F(DraftTest, APickAfterTheHeroDiedAppliesAndHidesButTheRunStaysOver) {
    GameManager* gm = AddGameManagerInDraft();
    // The hero dies while the draft is open, which moves the run to GameOver without closing the
    // screen.
    hero->Health()->TakeDamage(1000.0f);  // spit still in flight
    ASSERT_EQ(gm->State(), GameState::GameOver);
    EXPECT_TRUE(draft->IsShown()) << "the draft stays open";
    const AbilityDef first = draft->CurrentChoices()[0];
    const HeroFigures before = HeroFigures::Of(*hero);
    // The cards go on rising and become ready even though the run is over.
    WaitForCards();
    s.Click(s.RectOf(*Card(0)).Center());
    EXPECT_FALSE(draft->IsShown());
    EXPECT_FALSE(HeroFigures::Of(*hero) == before) << first.id << " is applied all the same";
    EXPECT_EQ(gm->State(), GameState::GameOver) << "OnDraftChosen does nothing outside the draft";
}

TEST_F(DraftTest, BackToMenuHidesTheDraftAndEveryDraftDrawsAfresh) {
    GameManager* gm = AddGameManagerInDraft();
    gm->BackToMenu();
    EXPECT_FALSE(draft->IsShown());

    // Taking multishot does not keep it out of later drafts.
    bool offeredAgain = false;
    // Show is called straight from the menu, so the offers do not depend on the run's state. Sixty
    // rounds leave room for multishot to turn up at least twice.
    for (int round = 0; round < 60 && !offeredAgain; ++round) {
        draft->Show();
        for (int i = 0; i < 3; ++i) {
            if (draft->CurrentChoices()[static_cast<std::size_t>(i)].id != "multishot") continue;
            // A count above 0 is taken as the sign of a pick in an earlier round, so it must be
            // read before Choose raises it again.
            if (hero->Stats()->projectileCount > 0) offeredAgain = true;
            AbilityDraftTestAccess::Choose(*draft, i);
            break;
        }
    }
    EXPECT_TRUE(offeredAgain);
    // The second pick adds to the first instead of replacing it.
    EXPECT_GE(hero->Stats()->projectileCount, 2);
}

TEST_F(DraftTest, MissingCardsAndLabelsAreSkippedAndTheRestFilled) {
    // Show finds cards and labels by name, so a new name stands in for a missing object while the
    // text can still be read.
    Card(1)->FindChild("CardTitle")->SetName("Renamed");
    Card(2)->SetName("Gone");
    draft->Show();
    // The offer keeps its three entries although one card cannot show its own.
    ASSERT_EQ(draft->CurrentChoices().size(), 3u);
    EXPECT_EQ(CardLabel(0, "CardTitle")->text, draft->CurrentChoices()[0].title);
    // CardLabel would follow a null pointer for the old name, so the label is fetched by its new
    // one.
    EXPECT_EQ(Card(1)->FindChild("Renamed")->GetBehaviour<Text>()->text, "");
    EXPECT_EQ(CardLabel(1, "CardDesc")->text, draft->CurrentChoices()[1].description);
    const SceneObject* gone = draft->Panel()->FindChild("Gone");
    EXPECT_EQ(gone->FindChild("CardTitle")->GetBehaviour<Text>()->text, "") << "a card not found is left alone";
    EXPECT_TRUE(draft->IsShown());
}

TEST_F(DraftTest, WithoutAHeroOnlyTheAlwaysAvailableAreOfferedAndAPickStillGoesOn) {
    hero->Object().Destroy();
    // Destroy takes effect with the frame step. After it the fixture's hero pointer is stale and
    // must not be used in this test.
    s.host.Step();
    ASSERT_EQ(PlayerController::Instance(), nullptr);
    GameManager* gm = s.scene.CreateObject("GameManager")->AddBehaviour<GameManager>();
    // The manager's player is left unset, so both the offer and the pick have to work without a
    // hero.
    gm->draft = draft;
    s.host.Step();
    gm->StartRun();
    gm->OnRoomCleared();
    ASSERT_TRUE(draft->IsShown());
    // An ability with no condition has an empty `available`. Those with a condition need a hero to
    // ask, so they must stay out of the offer.
    for (const AbilityDef& a : draft->CurrentChoices()) EXPECT_EQ(a.available, nullptr) << a.id;
    WaitForCards();
    s.Click(s.RectOf(*Card(2)).Center());
    EXPECT_FALSE(draft->IsShown());
    EXPECT_EQ(gm->State(), GameState::Playing);
}

TEST_F(DraftTest, CardsRiseIntoPlaceAndTakePressesOnlyOnceReady) {
    GameManager* gm = AddGameManagerInDraft();
    const double shownAt = s.scene.GetClock().TimeDouble();
    ASSERT_TRUE(draft->IsShown());
    EXPECT_FALSE(draft->CardsReady());
    // A loose widget with card 0's anchors and no offset is placed in the panel's rectangle, which
    // gives the resting place without waiting for the cards or trusting their motion.
    const ScreenRect placed = [&] {
        // Where card 0 will settle: its anchor box alone.
        Widget probe;
        probe.anchorMin = Widget::Of(*Card(0)).anchorMin;
        probe.anchorMax = Widget::Of(*Card(0)).anchorMax;
        probe.sizeDelta = {0.0f, 0.0f};
        return probe.Place(s.RectOf(*draft->Panel()), s.root->Scale());
    }();
    float lastY = s.RectOf(*Card(0)).y0;
    // Screen y grows upwards, so a smaller y0 means lower down.
    EXPECT_LT(lastY, placed.y0 - 1.0f) << "the cards start below their places";

    // A click from elsewhere (a key on a focused card) picks nothing while they rise.
    Card(0)->GetBehaviour<Button>()->Click();
    EXPECT_EQ(gm->State(), GameState::Draft);

    int frames = 0;
    // The limit turns cards that never get ready into a failed assertion instead of an endless
    // loop.
    while (!draft->CardsReady() && frames < 120) {
        s.host.Step();
        ++frames;
        const double elapsed = s.scene.GetClock().TimeDouble() - shownAt;
        const float y = s.RectOf(*Card(0)).y0;
        EXPECT_GE(y, lastY) << "frame " << frames << ": the cards only rise";
        lastY = y;
        if (elapsed < AbilityDraft::CardRiseTime) {
            EXPECT_FALSE(draft->CardsReady()) << "after " << elapsed << " s";
        }
    }
    ASSERT_TRUE(draft->CardsReady());
    EXPECT_GE(s.scene.GetClock().TimeDouble() - shownAt, AbilityDraft::CardRiseTime);
    // One and a half frames of 1/60 s are allowed. 0.35 s is 21 such frames; if rounding leaves
    // the 21st a hair short, the 22nd ends at about 0.367 s, still under 0.375.
    EXPECT_LE(s.scene.GetClock().TimeDouble() - shownAt, AbilityDraft::CardRiseTime + 1.5 / 60.0)
        << "ready in the frame that reaches 0.35 s";
    for (int i = 0; i < 3; ++i) {
        // The offset must be exactly zero, so the rise has to end on its target and not merely
        // come close.
        EXPECT_EQ(Widget::Of(*Card(i)).anchoredPosition, Vec2(0.0f, 0.0f)) << "card " << i << " in its place";
        EXPECT_TRUE(Card(i)->GetBehaviour<Button>()->interactable);
    }
    const ScreenRect r = s.RectOf(*Card(0));
    EXPECT_NEAR(r.y0, placed.y0, 1e-3f);
    EXPECT_NEAR(r.x0, placed.x0, 1e-3f);

    // The next draft rises again from below.
    Card(0)->GetBehaviour<Button>()->Click();
    // The same call that was ignored during the rise now picks.
    ASSERT_EQ(gm->State(), GameState::Playing);
    gm->OnRoomCleared();
    ASSERT_EQ(gm->State(), GameState::Draft);
    EXPECT_FALSE(draft->CardsReady());
    EXPECT_LT(s.RectOf(*Card(0)).y0, placed.y0 - 1.0f);
}

// A player still tapping at the last enemy, or holding a press as the room
// clears, gets no card he never read: a press that began before the cards
// were ready picks nothing, however long it is held and wherever it is let go.
TEST_F(DraftTest, APressBegunBeforeTheCardsWereReadyNeverPicks) {
    GameManager* gm = AddGameManagerInDraft();
    WaitForCards();
    const Vec2 at = s.RectOf(*Card(1)).Center();  // where a card's middle settles

    // One pointer, mouse or finger 3: pressed at `at`, held `held` frames, let
    // go there. `opening` runs right after the press frame.
    const auto pressHoldRelease = [&](bool finger, int held, const std::function<void()>& opening) {
        // The script reads this counter by reference, so the loop below decides which part of the
        // press each frame plays.
        int frame = 0;
        s.host.SetScript([&](std::uint64_t, InputSnapshot& in) {
            const bool down = frame == 0;
            // The release comes after `held` frames in between: with 0 the press is frame 0 and
            // the release frame 1, with 40 the release is frame 41.
            const bool up = frame == held + 1;
            if (finger) {
                // The finger keeps its id 3 through all phases, so that the frames count as one
                // and the same touch.
                in.touches.push_back({3, down ? TouchPhase::Began : (up ? TouchPhase::Ended : TouchPhase::Stationary), at});
            } else {
                in.mousePresent = true;
                in.mousePosition = at;
                in.mouseDown = down;
                in.mouseHeld = !up;
                in.mouseUp = up;
            }
        });
        for (frame = 0; frame <= held + 1; ++frame) {
            s.host.Step();
            // Opening the draft after frame 0 means the press began in play, before there was any
            // card to press.
            if (frame == 0 && opening) opening();
        }
        // The script holds a reference to the local `frame`, so it must be taken off before this
        // function returns.
        s.host.SetScript({});
    };

    struct Case {
        const char* what;
        bool finger;
        int framesAfterOpening;  // before the press; -1: pressed before the draft opened
        int held;
    };
    const Case cases[] = {
        {"a click in the frame the draft opens", false, 0, 0},
        {"a tap while the cards rise", true, 10, 0},
        {"a press while they rise, let go once they are ready", false, 5, 40},
        {"a finger down while they rise, lifted once they are ready", true, 5, 40},
        {"a press held from play into the draft", false, -1, 40},
        {"a finger held from play into the draft", true, -1, 40},
    };
    for (const Case& c : cases) {
        // The previous case leaves its draft open, so a direct pick returns the run to Playing. It
        // changes the hero, which is why the snapshot is taken after it.
        SCOPED_TRACE(c.what);
        // Back in play, then the room clears again.
        AbilityDraftTestAccess::Choose(*draft, 0);
        ASSERT_EQ(gm->State(), GameState::Playing);
        const HeroFigures before = HeroFigures::Of(*hero);
        if (c.framesAfterOpening < 0) {
            pressHoldRelease(c.finger, c.held, [&] { gm->OnRoomCleared(); });
            // This makes sure the case tests what it says: a release while the cards were still
            // rising would prove nothing about late releases.
            ASSERT_TRUE(draft->CardsReady()) << "released after the cards were ready";
        } else {
            gm->OnRoomCleared();
            // With 0 frames nothing runs in between, and the press falls in the first step after
            // the opening.
            s.host.Run(c.framesAfterOpening);
            ASSERT_FALSE(draft->CardsReady());
            pressHoldRelease(c.finger, c.held, {});
        }
        EXPECT_EQ(gm->State(), GameState::Draft);
        EXPECT_TRUE(draft->IsShown());
        EXPECT_TRUE(HeroFigures::Of(*hero) == before) << "no ability was applied";
    }

    // Once ready, the same press picks.
    WaitForCards();
    const HeroFigures before = HeroFigures::Of(*hero);
    // The same spot and the same kind of press as in the first case; only the readiness of the
    // cards differs, so the refusals above cannot come from a missed card.
    pressHoldRelease(false, 0, {});
    EXPECT_EQ(gm->State(), GameState::Playing);
    EXPECT_FALSE(draft->IsShown());
    EXPECT_FALSE(HeroFigures::Of(*hero) == before) << draft->CurrentChoices()[1].id << " was applied";
}
