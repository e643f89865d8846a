#include "platform/audio/RecordingAudioOutput.h"

#include "platform/audio/AudioClip.h"

void RecordingAudioOutput::Play(const std::shared_ptr<const AudioClip>& clip, float volume,
                                float pitch) {
    if (!clip) return;
    if (plays.size() >= MaxRecords) {
        // Drop the older half at once so recording stays cheap per play.
        plays.erase(plays.begin(), plays.begin() + static_cast<std::ptrdiff_t>(MaxRecords / 2));
    }
    plays.push_back({clip->Name(), volume, pitch, clip});
    ++totalPlays;
}

void RecordingAudioOutput::Clear() {
    plays.clear();
    totalPlays = 0;
}
