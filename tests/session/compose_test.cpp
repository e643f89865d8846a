// The composed scene: every piece in place and wired, and a run that starts
// from the title and reaches room 1 with its wave.
#include <gtest/gtest.h>

#include <filesystem>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/MetaSave.h"
#include "Scripts/AbilityDraft.h"
#include "Scripts/HUD.h"
#include "Scripts/Joystick.h"
#include "Scripts/MainMenu.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/SettingsMenu.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SoundCue.h"
#include "Scripts/SoundManager.h"
#include "platform/compose/GameComposition.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/hosts/headless/HeadlessHost.h"
#include "support/TestGame.h"
#include "platform/render/Camera.h"
#include "platform/audio/AudioClip.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/UIRoot.h"

namespace {
// Composes the whole game on a headless host and checks that its parts point at one another, that
// a run started from the title plays through room 1, and that sound clips reach the sound manager.
// The scene tests share this fixture, which owns the preferences and the game and has stepped the
// host once before a test body runs. The sound tests stand outside it: those that compose a game
// build their own scene and clear the game's statics before and after.
class Composed : public ::testing::Test {
protected:
    void SetUp() override { host.Step(); }

    // Declared before the game, which is given its address: members are destroyed in reverse
    // order, so the store outlives the game.
    MemoryPreferences store;
    TestGame t{&store};
    // These references bind into t, so they have to stay below it.
    HeadlessHost& host = t.host;
    Scene& scene = t.scene;
    const ComposedGame& game = t.game;
};
}  // namespace

TEST_F(Composed, EveryPieceIsPresentAndWired) {
    // Stops the test on a missing piece, since the lines below dereference them.
    ASSERT_TRUE(game.gameManager && game.roomManager && game.hero && game.camera && game.uiRoot &&
                game.joystick && game.sound && game.hud && game.mainMenu && game.draft);
    // Compares addresses, so a second manager that took over as the instance would fail even if it
    // were set up alike.
    EXPECT_EQ(GameManager::Instance(), game.gameManager.Get());
    EXPECT_EQ(RoomManager::Instance(), game.roomManager.Get());
    EXPECT_EQ(PlayerController::Instance(), game.hero.Get());
    EXPECT_EQ(SoundManager::Instance(), game.sound.Get());
    EXPECT_EQ(game.gameManager->roomManager.Get(), game.roomManager.Get());
    EXPECT_EQ(game.gameManager->player.Get(), game.hero.Get());
    EXPECT_EQ(game.gameManager->hud.Get(), game.hud.Get());
    EXPECT_EQ(game.gameManager->draft.Get(), game.draft.Get());
    EXPECT_EQ(game.gameManager->mainMenu.Get(), game.mainMenu.Get());
    // The order of the children is compared as well as their names, so adding or moving a screen
    // means changing this list.
    std::vector<std::string> screens;
    for (SceneObject* c : game.uiRoot->Object().Children()) screens.push_back(c->Name());
    EXPECT_EQ(screens, (std::vector<std::string>{"Joystick", "HUD", "FirstRunHint", "MainMenu", "ContinueOffer",
                                                 "AbilityDraft", "PauseMenu", "SettingsMenu"}));
    ASSERT_TRUE(game.pauseMenu && game.settings);
    EXPECT_EQ(game.gameManager->pauseMenu.Get(), game.pauseMenu.Get());
    EXPECT_EQ(game.pauseMenu->settingsMenu.Get(), game.settings.Get());
    EXPECT_EQ(game.mainMenu->settingsMenu.Get(), game.settings.Get());
    EXPECT_EQ(game.settings->uiRoot.Get(), game.uiRoot.Get());
    EXPECT_EQ(game.settings->joystick.Get(), game.joystick.Get());
    // Keys and pads work the title, the draft and the end panel.
    for (SceneObject* panel : {game.mainMenu->Panel(), game.draft->Panel(), game.hud->EndPanel()}) {
        ASSERT_NE(panel, nullptr);
        const FocusGroup* focus = panel->GetBehaviour<FocusGroup>();
        ASSERT_NE(focus, nullptr) << panel->Name();
        EXPECT_NE(focus->first.Get(), nullptr) << panel->Name();
    }
    EXPECT_EQ(game.mainMenu->Panel()->GetBehaviour<FocusGroup>()->first.Get(), game.mainMenu->PlayButton());
    EXPECT_EQ(game.hero->joystick.Get(), game.joystick.Get());
    EXPECT_EQ(game.gameManager->State(), GameState::Menu);
    EXPECT_FLOAT_EQ(game.camera->orthographicSize, 6.2f);
    EXPECT_FLOAT_EQ(game.camera->Object().Position().z, -10.0f);
    EXPECT_LT(game.camera->Object().Position().y, 0.0f) << "already leaning towards the hero below the centre";
    SceneObject* arena = scene.Find("Arena");
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->Children().size(), 31u);
    EXPECT_EQ(game.joystick->Object().Parent(), &game.uiRoot->Object());
}

TEST_F(Composed, StartRunFromTheTitleBringsRoomOnesWave) {
    game.gameManager->StartRun();
    EXPECT_EQ(game.gameManager->State(), GameState::Playing);
    EXPECT_EQ(game.roomManager->CurrentRoom(), 1);
    EXPECT_EQ(MetaSave::BestRoom(), 1);
    // The two runs straddle the arrival at 0.6 s: nothing yet after 0.55 s, one weed after about
    // 0.65 s. A change to the spawn delay has to move both.
    host.RunSeconds(0.55f);
    EXPECT_TRUE(EnemyBase::All.empty());
    host.RunSeconds(0.1f);
    EXPECT_EQ(EnemyBase::All.size(), 1u) << "the first weed arrives at 0.6 s";
    host.RunSeconds(3.0f);
    EXPECT_GT(game.gameManager->RunCoins(), 0) << "standing still, the hero shoots the weeds down";
    // About 13.65 s into the run by now, with no input given: the hero's own shooting has to clear
    // the room in that time.
    host.RunSeconds(10.0f);
    EXPECT_EQ(game.gameManager->State(), GameState::Draft) << "room 1 cleared: the draft is open";
    Vec3 heroPos = game.hero->Object().Position();
    EXPECT_NEAR(heroPos.y, -1.5f, 1e-4f) << "no input: the hero stands at the spawn point";
}

TEST(ComposeSounds, MissingFolderLeavesEveryCueSilentAndSaysWhich) {
    std::vector<std::string> problems;
    SoundClips clips = SoundClips::LoadFolder("/nonexistent/mossglade-sounds", &problems);
    for (const SoundCueInfo& c : SoundCues) EXPECT_EQ(clips[c.cue], nullptr) << c.name;
    EXPECT_EQ(clips.Loaded(), 0u);
    EXPECT_EQ(clips.Count(), SoundCueCount);
    // One problem for each of the seven cues, in table order: the first names shoot.wav and the
    // last lose.wav. A new cue changes the count and perhaps the last index.
    ASSERT_EQ(problems.size(), 7u);
    EXPECT_NE(problems[0].find("shoot.wav"), std::string::npos) << problems[0];
    EXPECT_NE(problems[6].find("lose.wav"), std::string::npos) << problems[6];
}

// Each cue's clip lands in that cue's field of the sound manager.
TEST(ComposeSounds, EachClipGoesToItsCuesField) {
    // The managers are reached through statics that outlast a scene, so anything an earlier test
    // left there is cleared before composing.
    ResetGameStatics();
    SoundClips clips;
    for (const SoundCueInfo& c : SoundCues) {
        // Holds because the table lists the cues in index order: at the third cue, index 2, two
        // clips are already in. A reordered table fails here.
        EXPECT_EQ(clips.Loaded(), CueIndex(c.cue)) << "counts the cues given a clip so far";
        clips[c.cue] = std::make_shared<const AudioClip>(std::string(c.name), 8000, std::vector<float>(4, 0.1f));
    }
    EXPECT_EQ(clips.Loaded(), SoundCueCount);
    Scene scene;
    ComposedGame game = ComposeGame(scene, clips);
    SoundManager* sm = game.sound.Get();
    ASSERT_NE(sm, nullptr);
    // The clips above carry their cue's name, so two fields wired the wrong way round show up as a
    // wrong name.
    const std::pair<SoundManager::ClipPtr, const char*> fields[] = {
        {sm->shootClip, "shoot"}, {sm->hitClip, "hit"},   {sm->enemyDownClip, "enemy_down"},
        {sm->hurtClip, "hurt"},   {sm->draftClip, "draft"}, {sm->winClip, "win"},
        {sm->loseClip, "lose"},
    };
    for (const auto& [clip, name] : fields) {
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->Name(), name);
    }
    ResetGameStatics();
}

// The web page makes its clips at start instead of downloading the files: they
// must be, sample for sample, what the desktop reads from the built files.
TEST(ComposeSounds, SynthesisedClipsAreTheSamplesOfTheBuiltFiles) {
    const std::string folder = std::string(MG_BINARY_DIR) + "/assets/sounds";
    std::vector<std::string> problems;
    const SoundClips files = SoundClips::LoadFolder(folder, &problems);
    // The streamed message is evaluated only when the assertion fails, so front() is never called
    // on an empty list.
    ASSERT_TRUE(problems.empty()) << problems.front() << " (the sounds target makes the clips)";
    SoundClips made;
    for (std::size_t i = 0; i < made.Count(); ++i) made.Synthesise(i);
    made.Synthesise(made.Count());  // past the table: nothing
    ASSERT_EQ(made.Loaded(), SoundCueCount);
    for (const SoundCueInfo& c : SoundCues) {
        ASSERT_NE(made[c.cue], nullptr) << c.name;
        EXPECT_EQ(made[c.cue]->Name(), files[c.cue]->Name());
        EXPECT_EQ(made[c.cue]->SampleRate(), files[c.cue]->SampleRate()) << c.name;
        // Samples are compared exactly, with no tolerance, so synthesis has to yield the very
        // values that come back from reading the file, rounding included.
        EXPECT_EQ(made[c.cue]->Samples(), files[c.cue]->Samples()) << c.name << " differs from " << c.file;
    }
}

// Clips made after composing reach the sound manager; cues without one keep theirs.
TEST(ComposeSounds, ClipsGivenLaterReachTheSoundManager) {
    ResetGameStatics();
    SoundClips first;
    first[SoundCue::Win] = std::make_shared<const AudioClip>("old win", 8000, std::vector<float>(4, 0.1f));
    Scene scene;
    ComposedGame game = ComposeGame(scene, first);
    SoundClips later;
    // Only Shoot is in the second set. After GiveClips, shoot is filled, hit is still null because
    // neither set had it, and win keeps "old win" rather than being overwritten by an empty slot.
    later.Synthesise(CueIndex(SoundCue::Shoot));
    GiveClips(game, later);
    SoundManager* sm = game.sound.Get();
    ASSERT_NE(sm, nullptr);
    ASSERT_NE(sm->shootClip, nullptr);
    EXPECT_EQ(sm->shootClip->Name(), "shoot");
    EXPECT_EQ(sm->hitClip, nullptr);
    ASSERT_NE(sm->winClip, nullptr);
    EXPECT_EQ(sm->winClip->Name(), "old win");
    ResetGameStatics();
}

TEST(ComposeSounds, GeneratedClipsLoad) {
    const std::string folder = std::string(MG_BINARY_DIR) + "/assets/sounds";
    // Only shoot.wav is probed: without it the test is skipped, but if it exists and another clip
    // is missing, the checks below run and fail.
    if (!std::filesystem::exists(folder + "/shoot.wav")) GTEST_SKIP() << "clips not generated in " << folder;
    std::vector<std::string> problems;
    SoundClips clips = SoundClips::LoadFolder(folder, &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(clips.Loaded(), SoundCueCount);
    for (const SoundCueInfo& c : SoundCues) {
        ASSERT_NE(clips[c.cue], nullptr) << c.file;
        EXPECT_FALSE(clips[c.cue]->Empty()) << c.file;
        EXPECT_EQ(clips[c.cue]->Name(), c.name) << "a clip is named after its file's stem";
    }
}
