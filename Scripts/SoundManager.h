#pragma once
// The game's seven sound cues, played once each through one voice.
//
// One sound manager lives in the composed scene; its clips are filled in by the
// composition. Callers test Instance() before raising a cue, so a scene without
// a sound manager is simply silent. A second sound manager removes its whole
// scene object in its creation step, and a missing clip makes its cue silent.

#include <memory>

#include "Scripts/SoundCue.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class AudioClip;
class AudioSource;

class SoundManager : public Behaviour {
    friend struct GameStatics;  // a second game in the process sets this class's registry aside
public:
    // The live sound manager, or nullptr. Never cleared; a destroyed one reads
    // as absent, so a new one may take over.
    static SoundManager* Instance() { return instance.Get(); }

    // Rapid repeats of these two cues wander in pitch so they do not sound
    // mechanical.
    static constexpr float ShootPitchMin = 0.92f;
    static constexpr float ShootPitchMax = 1.08f;
    static constexpr float HitPitchMin = 0.95f;
    static constexpr float HitPitchMax = 1.05f;

    using ClipPtr = std::shared_ptr<const AudioClip>;
    ClipPtr shootClip;
    ClipPtr hitClip;
    ClipPtr enemyDownClip;
    ClipPtr hurtClip;
    ClipPtr draftClip;
    ClipPtr winClip;
    ClipPtr loseClip;

    // The clip field of a cue (shootClip for SoundCue::Shoot, ...).
    ClipPtr& ClipFor(SoundCue cue);

    void Shoot();      // the hero fires a volley
    void Hit();        // a projectile hits an enemy
    void EnemyDown();  // an enemy dies
    void Hurt();       // the hero takes damage
    void Draft();      // the power-up draft opens
    void Win();        // the run is won
    void Lose();       // the run is lost

    // The voice every cue plays through (nullptr only for a removed duplicate).
    AudioSource* Voice() const { return source.Get(); }

    // Test support: forget the live sound manager.
    static void ResetForTests() { instance.Reset(); }

protected:
    void Awake() override;

private:
    void Play(const ClipPtr& clip, float pitch);

    static inline Ref<SoundManager> instance;
    Ref<AudioSource> source;
};
