#pragma once
// The music: a score (MusicScore) played note by note as it sounds, by a few
// small synthesised instruments, into whatever buffer the sound device asks
// for. Nothing is rendered ahead or kept: the cost is the notes sounding now.
//
// Two threads meet here, as in the Mixer: the game thread says what should
// play (Play, Sting, the gains), which only updates a small locked request;
// the audio thread's Render takes it with a try-lock (never waiting: a busy
// lock means the change comes one buffer later) and synthesises without
// locking or allocating.
//
// How the music moves:
// - Play(theme, level) changes the theme at the next bar line of the one
//   playing (at once from silence); a theme asked for again at another level
//   changes its tracks there too (a track plays at the levels its score line
//   gives). Notes already sounding always play out: a change never cuts one.
// - Sting(stinger) starts a stinger at once over the theme: the theme's notes
//   let go, its clock keeps time, and it comes back at its first bar line
//   after the stinger ends.
// - A looping theme starts again at its end; nothing marks the seam (every
//   note is started and shaped the same on every pass, and tails from the
//   last bar ring over the first as they do over any bar).
// - Level (the player's setting), quiet (the draft) and held (paused) scale
//   the output through one smoothed gain, so no change is a step. At level 0
//   the voices stop once faded and nothing is synthesised; the clock keeps
//   time, so the music comes back in step.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/MusicScore.h"

class MusicPlayer {
public:
    static constexpr int MaxVoices = 32;
    static constexpr float QuietGain = 0.5f;
    static constexpr float HeldGain = 0.35f;
    // Time constant of every gain change.
    static constexpr float GainSeconds = 0.04f;
    // Shortest attack and release a note gets, whatever its score says: a
    // note never starts or stops on a step.
    static constexpr float MinAttack = 0.002f;
    static constexpr float MinRelease = 0.006f;

    MusicPlayer();
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Game thread (any thread, in fact).
    void SetScore(std::shared_ptr<const MusicScore> score);
    bool HasScore() const;
    // No score, nothing asked, every gain back to its default (tests and
    // simulated sessions start as a fresh launch would).
    void Reset();
    // "" (or a name the score lacks) lets the theme end at its next bar line.
    void Play(std::string_view theme, int level = 1);
    void Sting(std::string_view stinger);
    void SetLevel(float gain);  // clamped to 0..1
    void SetQuiet(bool quiet);
    void SetHeld(bool held);
    float Level() const;
    // What was last asked for: the theme's name ("" for none) and its level.
    std::string AskedTheme() const;
    int AskedLevel() const;

    // Audio thread: writes `frames` mono samples at `rate`; false when they are
    // all zero (silent: nothing sounding, or the level is 0 and faded out).
    bool Render(float* out, std::size_t frames, int rate);

    // Readable from any thread, as of the last Render.
    int PlayingTheme() const { return playingTheme.load(std::memory_order_relaxed); }  // index or -1
    int PlayingStinger() const { return playingStinger.load(std::memory_order_relaxed); }
    int SoundingVoices() const { return soundingVoices.load(std::memory_order_relaxed); }
    // Notes left out because every voice was busy (a score too thick).
    int DroppedNotes() const { return droppedNotes.load(std::memory_order_relaxed); }

private:
    // Names are found on the game thread, so the audio thread copies no string.
    struct Request {
        std::shared_ptr<const MusicScore> score;
        int theme = -1;
        int level = 1;
        int stinger = -1;
        std::uint32_t stingSerial = 0;
        float level01 = 1.0f;
        bool quiet = false;
        bool held = false;
    };
    struct Voice;
    struct Clock {
        int theme = -1;
        std::int32_t step = 0;          // the step now sounding
        std::int64_t sampleInStep = 0;  // samples of it already played
        std::int64_t stepSamples = 0;   // how long it lasts
    };

    void TakeRequest();
    void Retime(Clock& clock) const;
    void StepTheme();
    void StepStinger();
    void Trigger(const MusicTheme& theme, int themeIndex, std::int32_t step, int level, int owner);
    void ReleaseOwner(int owner);
    void Synthesise(float* out, std::size_t frames);

    mutable std::mutex lock;
    Request asked;
    std::string askedName;

    // Audio thread only.
    Request now;
    std::uint32_t stingSeen = 0;
    std::shared_ptr<const MusicScore> score;
    int rate = 48000;
    Clock theme;
    Clock stinger;
    int themeLevel = 1;
    bool themeMuted = false;  // a stinger sounds, or has not yet reached a bar line
    float gain = 0.0f;
    float target = 0.0f;
    float gainStep = 0.0f;  // the smoothing's share per sample
    std::vector<Voice> voices;
    std::uint64_t serial = 0;

    std::atomic<int> playingTheme{-1};
    std::atomic<int> playingStinger{-1};
    std::atomic<int> soundingVoices{0};
    std::atomic<int> droppedNotes{0};
};
