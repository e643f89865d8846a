#pragma once
// AudioSource: the one-shot voice attached to a scene object.
//
// It plays a clip once, over whatever is already sounding, at its current
// `pitch` and `volume`, through the process-wide AudioOutput::Current() (the
// desktop mixer, the web bridge, or the recording output in tests). Nothing is
// ever cut off or replaced by a later play.
//
//   auto* voice = object->GetOrAddBehaviour<AudioSource>();
//   voice->playOnAwake = false;
//   voice->pitch = 1.05f;
//   voice->PlayOneShot(clip);        // volume scale 1
//   voice->PlayOneShot(clip, 0.5f);  // half as loud
//
// Each play captures the pitch and volume of the moment it starts: changing
// `pitch` afterwards affects only later plays, never one already sounding.
// A null clip plays nothing and changes nothing.
//
// `playOnAwake`: when set and `clip` is present, the voice plays `clip` once in
// its start step (on by default, as for any platform voice; the sound manager
// switches it off in its creation step, before the start step runs).

#include <memory>

#include "platform/core/Behaviour.h"

class AudioClip;

class AudioSource : public Behaviour {
public:
    // Playback-rate factor: 1 = as recorded, 2 = an octave up, twice as fast.
    float pitch = 1.0f;
    // Loudness factor applied to every play, 1 = as recorded.
    float volume = 1.0f;
    bool playOnAwake = true;
    std::shared_ptr<const AudioClip> clip;

    // Start `oneShot` once at volume * volumeScale and the current pitch.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1.0f) const;
    // PlayOneShot(clip).
    void Play() const { PlayOneShot(clip); }

protected:
    void Start() override;
};
