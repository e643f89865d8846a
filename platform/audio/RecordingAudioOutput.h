#pragma once
// The headless voice: plays nothing, remembers every one-shot it was asked for
// (clip name, volume, pitch, in order), so tests and the simulator's trace can
// assert which cue sounded at which pitch. A null clip is ignored, as by every
// output, so "a cue with no clip plays nothing" shows as no record.
//
// It keeps the most recent MaxRecords plays (a long simulated session must not
// grow without bound); TotalPlays() counts every play ever made.
//
// It can also be listened to: Render() mixes what it is asked to play from the
// first Render on, and the process's music, through a Mixer of its own, so a
// headless game's sound can be checked sample by sample as a player hears it.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"

class Mixer;

class RecordingAudioOutput final : public AudioOutput {
public:
    RecordingAudioOutput();
    ~RecordingAudioOutput() override;

    static constexpr std::size_t MaxRecords = 4096;

    struct Record {
        std::string clipName;
        float volume = 1.0f;
        float pitch = 1.0f;
        std::shared_ptr<const AudioClip> clip;
    };

    void Play(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) override;
    void SetGain(float value) override;
    void SetEffectsGain(float value) override;

    // The next stretch of sound, mono at `rate` (the first call fixes the
    // rate; later calls at another rate are silence).
    void Render(std::span<float> mono, int rate);
    // The mixer Render listens through (null before the first Render).
    Mixer* Listener() const { return mixer.get(); }

    const std::vector<Record>& Plays() const { return plays; }
    std::size_t TotalPlays() const { return totalPlays; }
    void Clear();

private:
    std::vector<Record> plays;
    std::size_t totalPlays = 0;
    std::unique_ptr<Mixer> mixer;
};
