#include "platform/audio/AudioOutput.h"

#include "platform/audio/RecordingAudioOutput.h"

namespace {

float& MasterSlot() {
    static float master = 1.0f;
    return master;
}

std::shared_ptr<AudioOutput>& Slot() {
    static std::shared_ptr<AudioOutput> current = std::make_shared<RecordingAudioOutput>();
    return current;
}

}  // namespace

AudioOutput& AudioOutput::Current() { return *Slot(); }

std::shared_ptr<AudioOutput> AudioOutput::CurrentShared() { return Slot(); }

void AudioOutput::SetCurrent(std::shared_ptr<AudioOutput> output) {
    Slot() = output ? std::move(output) : std::make_shared<RecordingAudioOutput>();
    Slot()->SetGain(MasterSlot());
}

void AudioOutput::SetMasterGain(float value) {
    MasterSlot() = value >= 0.0f && value <= 1.0f ? value : 1.0f;
    Current().SetGain(MasterSlot());
}

float AudioOutput::MasterGain() { return MasterSlot(); }
