#pragma once
// The software mixer: any number of overlapping one-shots, each at its own
// volume and pitch, summed into the device's buffer at the device's rate.
//
// Two threads meet here:
//   - the game thread calls Play() and StopAll() (it is the AudioOutput the
//     host installs), which only append to a small locked queue;
//   - the device's audio callback calls Mix(), which takes the queue with a
//     try-lock (it never waits for the game thread: if the lock is busy, the
//     new plays start one buffer later), then mixes without any lock and
//     without allocating.
//
// Each voice reads its clip with linear interpolation at a step of
// pitch * clipRate / deviceRate clip frames per output frame, so a 22050 Hz
// clip plays at the right speed on a 48000 Hz device and pitch 2 is an octave
// up at half the length. A voice keeps the pitch it was started with.
//
// At most maxVoices sound together; a new play beyond that replaces the oldest
// voice (the one most nearly finished in a game of short cues). The sum passes
// through Limit(), which leaves quiet signals untouched and bends loud ones
// smoothly towards +-1, so any pile-up of voices saturates instead of wrapping.
//
// Music: a MusicPlayer handed to the mixer is rendered beside the voices, on
// the audio thread, and added to them under the effects: it dips while they
// sound (the louder they are, the deeper, down to 1 - DuckDepth) and comes
// back as they fade. The effects have a level of their own (the player's
// setting), reached by a short ramp, never a step. While the music is silent
// and the effects are at 1 the sum is exactly what it was without music.
//
// Silenced (the window went away): everything fades out in a few
// milliseconds and then stands still, voices and music alike, until the
// mixer is woken again, when it all fades back in where it stopped.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/audio/AudioOutput.h"

class AudioClip;
class MusicPlayer;

class Mixer final : public AudioOutput {
public:
    static constexpr int DefaultMaxVoices = 48;
    // Pitch is kept within four octaves either way; a non-finite pitch plays at 1.
    static constexpr float MinPitch = 1.0f / 16.0f;
    static constexpr float MaxPitch = 16.0f;
    static constexpr float MaxVolume = 4.0f;
    // Below this level Limit() is the identity.
    static constexpr float LimitKnee = 0.8f;
    // How far the music dips under the effects, and at what effects level the dip is deepest.
    static constexpr float DuckDepth = 0.45f;
    static constexpr float DuckFull = 0.3f;
    // How long the effects level and silencing take to go from 0 to 1.
    static constexpr float RampSeconds = 0.02f;

    // deviceRate is clamped to AudioClip::MinSampleRate..MaxSampleRate;
    // maxVoices to at least 1.
    explicit Mixer(int deviceRate, int maxVoices = DefaultMaxVoices, std::shared_ptr<MusicPlayer> music = nullptr);

    // Game thread (any thread, in fact): queue a one-shot. Null or empty clips
    // are ignored; volume is clamped to 0..MaxVolume (non-finite = 0).
    void Play(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) override;
    // Scales the whole mix (before the limiter); 0 is silence. Any thread.
    void SetGain(float value) override;
    float Gain() const override { return masterGain.load(std::memory_order_relaxed); }
    // Silence every voice and drop queued plays (a run reset, a host pausing).
    void StopAll();
    // The effects' level, 0..1, ramped to. Any thread.
    void SetEffectsGain(float value) override;
    float EffectsGain() const override { return effectsTarget.load(std::memory_order_relaxed); }
    // Fade everything out and hold it (true), or fade back in. Any thread.
    void SetSilenced(bool silenced);
    // Silenced and faded out: the device may stop asking for sound.
    bool Faded() const { return faded.load(std::memory_order_relaxed); }

    // Audio thread: fill `interleaved` (frames x channels, every channel the
    // same mono mix) with the next stretch of sound; advances the voices.
    // channels < 1 gives silence.
    void Mix(std::span<float> interleaved, int channels = 1);
    void Mix(std::span<std::int16_t> interleaved, int channels = 1);

    int DeviceRate() const { return deviceRate; }
    int MaxVoices() const { return static_cast<int>(voices.size()); }
    // Voices sounding after the last Mix(); readable from any thread.
    int ActiveVoiceCount() const { return activeVoices.load(std::memory_order_relaxed); }

    // The soft limiter applied to the summed signal: identity within
    // +-LimitKnee, then a tanh shoulder that never reaches +-1.
    static float Limit(float x);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        // Fixed point with FracBits fraction bits: exact for the simple rate
        // ratios (1, 2, 1/2) and cheap to split into index and fraction.
        std::uint64_t position = 0;  // in clip frames
        std::uint64_t step = 1;      // clip frames per output frame
        float volume = 1.0f;
        std::uint64_t serial = 0;  // start order, to find the oldest
    };
    struct Request {
        std::shared_ptr<const AudioClip> clip;
        float volume = 1.0f;
        float pitch = 1.0f;
    };
    // Frames mixed per pass into a stack buffer, so Mix never allocates.
    static constexpr std::size_t ChunkFrames = 256;
    static constexpr int FracBits = 32;

    void TakeRequests();
    void StartVoice(Request& request);
    // Adds `frames` frames of every voice to acc.
    void MixChunk(float* acc, std::size_t frames);

    int deviceRate;
    // Audio thread only.
    std::vector<Voice> voices;
    std::uint64_t nextSerial = 1;
    std::atomic<int> activeVoices{0};
    std::atomic<float> masterGain{1.0f};
    std::atomic<float> effectsTarget{1.0f};
    std::atomic<bool> silenced{false};
    std::atomic<bool> faded{false};
    std::shared_ptr<MusicPlayer> music;
    // Audio thread only: the ramps' present values and the effects' envelope.
    float effectsNow = 1.0f;
    float awayNow = 1.0f;
    float duckNow = 1.0f;
    float effectsEnvelope = 0.0f;

    // Shared, under queueLock. A ring of maxVoices requests: plays queued faster
    // than the device drains them overwrite the oldest, as voices do.
    std::mutex queueLock;
    std::vector<Request> queue;
    std::size_t queueHead = 0;
    std::size_t queueCount = 0;
    bool stopRequested = false;
};
