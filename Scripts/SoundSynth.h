#pragma once
// The game's sound cues, synthesised: one short mono clip per cue, the same
// samples on every run and every machine.
//
// tools/make_sounds writes them as the clip files the desktop reads; the web
// page makes them at start instead of downloading them (through
// SoundClips::Synthesise, quantised to the files' 16 bits, so both play the
// same samples).

#include <vector>

#include "Scripts/SoundCue.h"
#include "platform/audio/AudioClip.h"

class SoundSynth {
public:
    static constexpr int SampleRate = 44100;

    // The cue's samples in -1..1 at SampleRate, before any quantising.
    static std::vector<float> Samples(SoundCue cue);
    // The same as a clip named after the cue ("shoot", "enemy_down", ...).
    static AudioClip Clip(SoundCue cue);
};
