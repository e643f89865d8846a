#include "Scripts/SoundManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"

void SoundManager::Awake() {
    SoundManager* live = instance.Get();
    if (live && live != this) {
        // There is exactly one sound manager; a second one takes its whole
        // object with it.
        Object().Destroy();
        return;
    }
    instance = this;
    // An existing voice keeps its other settings.
    AudioSource* voice = Object().GetOrAddBehaviour<AudioSource>();
    voice->playOnAwake = false;
    source = voice;
}

void SoundManager::Play(const ClipPtr& clip, float pitch) {
    if (!clip) return;
    AudioSource* voice = source.Get();
    if (!voice) return;
    voice->pitch = pitch;
    voice->PlayOneShot(clip, 1.0f);
}

SoundManager::ClipPtr& SoundManager::ClipFor(SoundCue cue) {
    switch (cue) {
        case SoundCue::Shoot: return shootClip;
        case SoundCue::Hit: return hitClip;
        case SoundCue::EnemyDown: return enemyDownClip;
        case SoundCue::Hurt: return hurtClip;
        case SoundCue::Draft: return draftClip;
        case SoundCue::Win: return winClip;
        case SoundCue::Lose: return loseClip;
    }
    return shootClip;  // not reached: every cue is listed above
}

// The random pitches are drawn before Play, so a cue with a missing clip still
// consumes its draw and the shared sequence does not depend on the clips.
void SoundManager::Shoot() { Play(shootClip, Random::Range(ShootPitchMin, ShootPitchMax)); }
void SoundManager::Hit() { Play(hitClip, Random::Range(HitPitchMin, HitPitchMax)); }
void SoundManager::EnemyDown() { Play(enemyDownClip, 1.0f); }
void SoundManager::Hurt() { Play(hurtClip, 1.0f); }
void SoundManager::Draft() { Play(draftClip, 1.0f); }
void SoundManager::Win() { Play(winClip, 1.0f); }
void SoundManager::Lose() { Play(loseClip, 1.0f); }
