#pragma once
// A sound clip: mono PCM as floats in -1..1 at its own sample rate, with a name.
//
// Clips are immutable once made and shared through std::shared_ptr<const
// AudioClip>: the game's sound manager, the scene composition and any voice
// still sounding hold the same clip, and the last holder frees it. Stereo files
// are mixed down to mono when they are read (WavFile), because every cue in the
// game is a short centred one-shot.

#include <cstddef>
#include <string>
#include <vector>

class AudioClip {
public:
    // Rates outside this range are refused by the WAV reader and make an empty
    // clip here: nothing the game plays is sampled below 1 kHz or above 384 kHz.
    static constexpr int MinSampleRate = 1000;
    static constexpr int MaxSampleRate = 384000;

    AudioClip() = default;
    // Samples are taken as given, except that non-finite values become 0 and the
    // rest are clamped to -1..1, so a damaged clip can never blow up the mixer.
    // A sample rate outside MinSampleRate..MaxSampleRate gives an empty clip.
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    const std::vector<float>& Samples() const { return samples; }
    std::size_t FrameCount() const { return samples.size(); }
    bool Empty() const { return samples.empty(); }
    double DurationSeconds() const;

private:
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
};
