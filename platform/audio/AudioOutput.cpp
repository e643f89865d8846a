/*
 * Keeps the process's current output and its two levels in function-local statics, each built on
 * first use. A level setter stores its value, then passes it to the current output; SetCurrent
 * hands both stored levels to the output it installs.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/audio/MusicPlayer.h"
#include "platform/audio/RecordingAudioOutput.h"

namespace {

float& MasterSlot() {
    static float master = 1.0f;
    return master;
}

float& EffectsSlot() {
    static float effects = 1.0f;
    return effects;
}

std::shared_ptr<AudioOutput>& Slot() {
    static std::shared_ptr<AudioOutput> current = std::make_shared<RecordingAudioOutput>();
    return current;
}

}  // namespace

// The reference lasts only while the output is installed, unless a CurrentShared() copy holds it.
AudioOutput& AudioOutput::Current() { return *Slot(); }

std::shared_ptr<AudioOutput> AudioOutput::CurrentShared() { return Slot(); }

void AudioOutput::SetCurrent(std::shared_ptr<AudioOutput> output) {
    Slot() = output ? std::move(output) : std::make_shared<RecordingAudioOutput>();
    Slot()->SetGain(MasterSlot());
    Slot()->SetEffectsGain(EffectsSlot());
}

void AudioOutput::SetMasterGain(float value) {
    // Out-of-range values are not clamped to the nearer end: -0.2 gives 1, not 0, and NaN fails
    // both comparisons.
    MasterSlot() = value >= 0.0f && value <= 1.0f ? value : 1.0f;
    Current().SetGain(MasterSlot());
}

float AudioOutput::MasterGain() { return MasterSlot(); }

void AudioOutput::SetEffectsLevel(float value) {
    EffectsSlot() = value >= 0.0f && value <= 1.0f ? value : 1.0f;
    Current().SetEffectsGain(EffectsSlot());
}

float AudioOutput::EffectsLevel() { return EffectsSlot(); }

const std::shared_ptr<MusicPlayer>& AudioOutput::SharedMusic() {
    static const std::shared_ptr<MusicPlayer> music = std::make_shared<MusicPlayer>();
    return music;
}

MusicPlayer& AudioOutput::Music() { return *SharedMusic(); }
