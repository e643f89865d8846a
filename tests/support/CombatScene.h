#pragma once
// The common ground of the combat suites: a fresh process state, a scene, and a
// recording audio output in place of the speakers, so tests can ask which cues
// played at which pitch.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Scripts/EnemyBase.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/compose/GameComposition.h"
#include "platform/core/Scene.h"

class CombatScene : public ::testing::Test {
protected:
    static constexpr float Dt = 1.0f / 60.0f;

    void SetUp() override {
        ResetGameStatics();
        audio = std::make_shared<RecordingAudioOutput>();
        AudioOutput::SetCurrent(audio);
    }
    void TearDown() override { AudioOutput::SetCurrent(nullptr); }

    // A short clip named as its cue: the recording output reports the name.
    static std::shared_ptr<const AudioClip> Clip(const char* name) {
        return std::make_shared<const AudioClip>(name, 22050, std::vector<float>(64, 0.1f));
    }
    // An enemy of kind T at pos with hp hit points, before its start step.
    template <class T = EnemyBase>
    T* SpawnEnemy(Vec3 pos, float hp) {
        SceneObject* o = scene.CreateObject("Enemy");
        o->SetPosition(pos);
        auto* e = o->AddBehaviour<T>();
        e->maxHp = hp;
        return e;
    }
    void Step(float dt = Dt) { scene.Step(dt); }

    Scene scene;
    std::shared_ptr<RecordingAudioOutput> audio;
};
