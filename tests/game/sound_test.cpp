// The sound manager: one live instance, the voice it plays through, the seven
// cues with their clips and pitches, and silence when a clip is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/SoundCue.h"
#include "Scripts/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

namespace {

// Makes a clip of 64 constant samples. The tests only ever look at its name, which the recording
// output reports back, so the sound itself doesn't matter.
std::shared_ptr<const AudioClip> Clip(const char* name) {
    return std::make_shared<const AudioClip>(name, 22050, std::vector<float>(64, 0.1f));
}

// The cast gives null for a behaviour of another type, so each comparison adds 0 or 1 to the
// count.
std::size_t CountVoices(const SceneObject& o) {
    std::size_t n = 0;
    for (const auto& b : o.Behaviours()) n += dynamic_cast<AudioSource*>(b.get()) != nullptr;
    return n;
}

// The live instance and the current output are static and outlast a test, so SetUp resets both
// before any manager is made. TearDown detaches the output while the scene member still exists.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundManager::ResetForTests();
        audio = std::make_shared<RecordingAudioOutput>();
        AudioOutput::SetCurrent(audio);
    }
    void TearDown() override { AudioOutput::SetCurrent(nullptr); }

    // The clips are assigned after AddBehaviour returns, so the manager has none of them yet while
    // it is being added.
    SoundManager* MakeFull(const char* name = "Sound") {
        auto* sm = scene.CreateObject(name)->AddBehaviour<SoundManager>();
        sm->shootClip = Clip("shoot");
        sm->hitClip = Clip("hit");
        sm->enemyDownClip = Clip("enemy_down");
        sm->hurtClip = Clip("hurt");
        sm->draftClip = Clip("draft");
        sm->winClip = Clip("win");
        sm->loseClip = Clip("lose");
        return sm;
    }

    Scene scene;
    std::shared_ptr<RecordingAudioOutput> audio;
};

}  // namespace

TEST_F(SoundTest, EachCuePlaysItsClipOnceAtItsPitch) {
    SoundManager* sm = MakeFull();
    struct Case {
        // A pointer to the cue method lets one loop call all the cues and check each against its
        // own table row.
        void (SoundManager::*method)();
        SoundCue cue;
        const char* clip;
        float minPitch, maxPitch;
    };
    // Equal bounds pin a pitch exactly: 1.0 to 1.0 passes only at 1.0, while Shoot may land
    // anywhere from 0.92 to 1.08.
    const Case cases[] = {
        {&SoundManager::Shoot, SoundCue::Shoot, "shoot", 0.92f, 1.08f},
        {&SoundManager::Hit, SoundCue::Hit, "hit", 0.95f, 1.05f},
        {&SoundManager::EnemyDown, SoundCue::EnemyDown, "enemy_down", 1.0f, 1.0f},
        {&SoundManager::Hurt, SoundCue::Hurt, "hurt", 1.0f, 1.0f},
        {&SoundManager::Draft, SoundCue::Draft, "draft", 1.0f, 1.0f},
        {&SoundManager::Win, SoundCue::Win, "win", 1.0f, 1.0f},
        {&SoundManager::Lose, SoundCue::Lose, "lose", 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // The cue table, the clip field and the cue method agree.
        EXPECT_EQ(Describe(c.cue).name, c.clip);
        EXPECT_EQ(Describe(c.cue).file, std::string(c.clip) + ".wav");
        ASSERT_NE(sm->ClipFor(c.cue), nullptr) << c.clip;
        EXPECT_EQ(sm->ClipFor(c.cue)->Name(), c.clip);
        // Forgets the earlier cues' plays, so a size of 1 below counts this cue alone.
        audio->Clear();
        (sm->*c.method)();
        ASSERT_EQ(audio->Plays().size(), 1u) << c.clip;
        const auto& r = audio->Plays()[0];
        EXPECT_EQ(r.clipName, c.clip);
        EXPECT_EQ(r.volume, 1.0f);
        EXPECT_GE(r.pitch, c.minPitch) << c.clip;
        EXPECT_LE(r.pitch, c.maxPitch) << c.clip;
    }
}

TEST_F(SoundTest, ASecondSoundManagerRemovesItsObject) {
    SoundManager* first = MakeFull("First");
    SceneObject* secondObj = scene.CreateObject("Second");
    // The raw pointer can't be used once the object is destroyed; the Ref can still be asked
    // whether it is present.
    Ref<SceneObject> second = secondObj;
    secondObj->AddBehaviour<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_EQ(CountVoices(*secondObj), 0u) << "it stops before taking a voice";
    // The duplicate's object goes away during this step, so the voice count on it has to be read
    // before.
    scene.Step(1.0f / 60.0f);
    EXPECT_FALSE(second.IsPresent());
    EXPECT_EQ(SoundManager::Instance(), first);
    SoundManager::Instance()->Win();
    ASSERT_EQ(audio->Plays().size(), 1u);
    EXPECT_EQ(audio->Plays()[0].clipName, "win");

    // Once the first is destroyed, a new one may take over.
    first->Object().Destroy();
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(SoundManager::Instance(), nullptr);
    SoundManager* third = MakeFull("Third");
    EXPECT_EQ(SoundManager::Instance(), third);
}

TEST_F(SoundTest, ReusesAComposedVoiceOrAddsExactlyOne) {
    SceneObject* withVoice = scene.CreateObject("WithVoice");
    auto* voice = withVoice->AddBehaviour<AudioSource>();
    voice->volume = 0.4f;
    auto* sm = withVoice->AddBehaviour<SoundManager>();
    EXPECT_EQ(CountVoices(*withVoice), 1u);
    EXPECT_EQ(sm->Voice(), voice);
    EXPECT_EQ(voice->volume, 0.4f) << "an existing voice keeps its other settings";
    EXPECT_FALSE(voice->playOnAwake);
    sm->winClip = Clip("win");
    // Gives the voice something to play. Without a clip, zero plays would prove nothing about
    // automatic playback.
    voice->clip = Clip("should_not_autoplay");
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(audio->TotalPlays(), 0u) << "automatic playback is switched off";

    // The first manager has to be gone before the next is added, or the new one would count as a
    // second and take no voice.
    sm->Object().Destroy();
    scene.Step(1.0f / 60.0f);
    SceneObject* bare = scene.CreateObject("Bare");
    auto* fresh = bare->AddBehaviour<SoundManager>();
    EXPECT_EQ(CountVoices(*bare), 1u);
    ASSERT_NE(fresh->Voice(), nullptr);
    EXPECT_FALSE(fresh->Voice()->playOnAwake);
}

TEST_F(SoundTest, AMissingClipIsSilentAndLeavesThePitch) {
    SoundManager* sm = MakeFull();
    sm->Shoot();
    // The pitch is random, so it is read back here to be compared exactly after the silent cue.
    const float drawn = sm->Voice()->pitch;
    EXPECT_EQ(audio->Plays()[0].pitch, drawn) << "the pitch stays set on the voice";
    sm->hurtClip = nullptr;
    sm->Hurt();
    EXPECT_EQ(audio->Plays().size(), 1u);
    EXPECT_EQ(sm->Voice()->pitch, drawn);
    // A cue with a fixed pitch sets it again, so the one drawn for the shot doesn't carry over.
    sm->EnemyDown();
    ASSERT_EQ(audio->Plays().size(), 2u);
    EXPECT_EQ(audio->Plays()[1].pitch, 1.0f);
    EXPECT_EQ(sm->Voice()->pitch, 1.0f);
}

TEST_F(SoundTest, RandomPitchesAreDrawnEvenWithoutAClip) {
    SoundManager* sm = MakeFull();
    // Two shots overlap, each at its own drawn pitch.
    Random::InitState(77);
    // Rehearses the draws in the order the calls below make them. Seeding again with 77 replays
    // the same sequence, so pitches can be compared exactly; reordering the calls would break the
    // match.
    const float p1 = Random::Range(0.92f, 1.08f);
    const float p2 = Random::Range(0.92f, 1.08f);
    Random::Range(0.95f, 1.05f);  // the silent hit's draw
    const float p4 = Random::Range(0.95f, 1.05f);
    // The fifth draw. It matches at the end only if the two shots and two hits used exactly four
    // draws between them.
    const float after = Random::Value();
    EXPECT_NE(p1, p2);
    Random::InitState(77);
    sm->Shoot();
    sm->Shoot();
    const auto clip = sm->hitClip;
    sm->hitClip = nullptr;
    sm->Hit();  // silent, but consumes its draw
    ASSERT_EQ(audio->Plays().size(), 2u);
    EXPECT_EQ(audio->Plays()[0].pitch, p1);
    EXPECT_EQ(audio->Plays()[1].pitch, p2);
    // The silent hit's draw is used up but never reaches the voice, which keeps the second shot's
    // pitch.
    EXPECT_EQ(sm->Voice()->pitch, p2);
    // The hit's own range, drawn after the silent one.
    sm->hitClip = clip;
    sm->Hit();
    ASSERT_EQ(audio->Plays().size(), 3u);
    EXPECT_EQ(audio->Plays()[2].clipName, "hit");
    EXPECT_EQ(audio->Plays()[2].pitch, p4);
    EXPECT_EQ(Random::Value(), after);
}

TEST_F(SoundTest, WithoutASoundManagerThereIsNoInstance) {
    EXPECT_EQ(SoundManager::Instance(), nullptr);
    {
        // The inner scope destroys this scene with its manager still in it, so the instance has to
        // clear without an explicit Destroy or a step.
        Scene other;
        auto* sm = other.CreateObject("Sound")->AddBehaviour<SoundManager>();
        EXPECT_EQ(SoundManager::Instance(), sm);
    }
    EXPECT_EQ(SoundManager::Instance(), nullptr) << "gone with its scene";
}
