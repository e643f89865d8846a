/*
 * Records one-shots as they are played and, once Render has been called, also feeds them to a
 * private Mixer that produces real samples. Gains go to the base class and, if it exists, the
 * mixer.
 */
#include "platform/audio/RecordingAudioOutput.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"

RecordingAudioOutput::RecordingAudioOutput() = default;
RecordingAudioOutput::~RecordingAudioOutput() = default;

void RecordingAudioOutput::SetGain(float value) {
    AudioOutput::SetGain(value);
    if (mixer) mixer->SetGain(value);
}

void RecordingAudioOutput::SetEffectsGain(float value) {
    AudioOutput::SetEffectsGain(value);
    if (mixer) mixer->SetEffectsGain(value);
}

void RecordingAudioOutput::Render(std::span<float> mono, int rate) {
    // The mixer waits for the first Render because only then is the rate known; it picks up the
    // gains set until now.
    if (!mixer) {
        mixer = std::make_unique<Mixer>(rate, Mixer::DefaultMaxVoices, AudioOutput::SharedMusic());
        mixer->SetGain(Gain());
        mixer->SetEffectsGain(EffectsGain());
    }
    if (rate != mixer->DeviceRate()) {
        std::fill(mono.begin(), mono.end(), 0.0f);
        return;
    }
    mixer->Mix(mono, 1);
}

void RecordingAudioOutput::Play(const std::shared_ptr<const AudioClip>& clip, float volume,
                                float pitch) {
    if (!clip) return;
    if (plays.size() >= MaxRecords) {
        // Drop the older half at once so recording stays cheap per play.
        plays.erase(plays.begin(), plays.begin() + static_cast<std::ptrdiff_t>(MaxRecords / 2));
    }
    plays.push_back({clip->Name(), volume, pitch, clip});
    ++totalPlays;
    if (mixer) mixer->Play(clip, volume, pitch);
}

void RecordingAudioOutput::Clear() {
    // Only the records go; the mixer and whatever it is playing carry on.
    plays.clear();
    totalPlays = 0;
}
