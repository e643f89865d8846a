#pragma once
// A score for the music synthesiser: instruments, and themes made of tracks of
// notes on a grid of steps, read from a small text a composer can edit.
//
//   # a comment runs to the end of its line
//   instrument bell wave=sine attack=0.002 decay=0.4 sustain=0 release=0.1 gain=0.3
//   theme title bpm=100 steps=4 beats=4 loop
//     bell            | C5 . E5 . G5 - - - | ...
//     bass levels=2-4 | C3 - - - . . . . | ...
//   stinger win bpm=120 steps=2 beats=4
//     bell | C5 E5 G5 C6! - - - - |
//
// - `instrument NAME key=value...`: wave (sine, triangle, square, saw, noise),
//   attack / decay / release in seconds, sustain (0..1 of the peak), cutoff
//   (Hz of a two-pole low-pass; 0 leaves it open), bright (the cutoff rises by
//   this many times the cutoff at the note's start and falls with its decay),
//   partial (weight of a sine an octave up: bells, marimbas), drop (the pitch
//   starts this many semitones higher and falls: drums), droptime (seconds of
//   that fall), vibrato (semitones), pitch (the note `x` plays), gain.
// - `theme NAME bpm=.. steps=.. beats=.. [loop]`: steps per beat and beats per
//   bar set the grid; a theme without `loop` plays once (stingers are themes
//   that never loop: `stinger NAME ...` is the same as `theme NAME ...`).
// - A track line names an instrument, optional `levels=A-B` (it plays only
//   while the theme is asked for at a level within A..B, see MusicPlayer) and
//   `gain=G`, then its steps after the first `|`. A step is a note (C4, F#3,
//   Bb2; `x` is the instrument's own pitch), `-` holds the note before it,
//   `.` is a rest; `!` after a note accents it, `'` softens it. `|` marks bars
//   and must fall on bar lines. A track shorter than its theme repeats, so
//   its length must divide the theme's.
//
// Reading never fails as a whole: a line it cannot use is left out, and each
// problem is kept as "line N: what is wrong".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class MusicWave : std::uint8_t { Sine, Triangle, Square, Saw, Noise };

struct MusicInstrument {
    std::string name;
    MusicWave wave = MusicWave::Sine;
    float attack = 0.005f;
    float decay = 0.3f;
    float sustain = 0.5f;
    float release = 0.08f;
    float cutoff = 0.0f;
    float bright = 0.0f;
    float partial = 0.0f;
    float drop = 0.0f;
    float dropTime = 0.03f;
    float vibrato = 0.0f;
    float pitch = 440.0f;
    float gain = 0.3f;
};

struct MusicNote {
    std::int32_t step = 0;    // from the start of its track
    std::int32_t length = 1;  // in steps, the held ones included
    float frequency = 440.0f;
    float velocity = 0.8f;
};

struct MusicTrack {
    int instrument = 0;  // index into MusicScore::instruments
    int minLevel = 0;
    int maxLevel = 1 << 20;
    float gain = 1.0f;
    std::int32_t length = 0;  // in steps
    std::vector<MusicNote> notes;  // in step order
};

struct MusicTheme {
    std::string name;
    float bpm = 120.0f;
    int stepsPerBeat = 4;
    int beatsPerBar = 4;
    bool loops = false;
    std::int32_t length = 0;  // in steps: the longest track's, whole bars
    std::vector<MusicTrack> tracks;

    int StepsPerBar() const { return stepsPerBeat * beatsPerBar; }
    double SecondsPerStep() const { return 60.0 / (static_cast<double>(bpm) * stepsPerBeat); }
};

struct MusicScore {
    // Limits on what a score may ask for, so a slip of the pen cannot make a
    // theme hours long or a note inaudible to every ear.
    static constexpr float MinBpm = 20.0f;
    static constexpr float MaxBpm = 400.0f;
    static constexpr int MaxStepsPerBar = 64;
    static constexpr std::int32_t MaxSteps = 16384;

    std::vector<MusicInstrument> instruments;
    std::vector<MusicTheme> themes;

    // The theme's index, or -1.
    int Find(std::string_view name) const;

    struct ReadResult;
    static ReadResult Read(std::string_view text);

    // The frequency of a note name ("A4" = 440 Hz, "C#3", "Bb2"), 0 if it is none.
    static float NoteFrequency(std::string_view name);
};

struct MusicScore::ReadResult {
    MusicScore score;
    std::vector<std::string> problems;
};
