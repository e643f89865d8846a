#include "Scripts/SoundSynth.h"

// The garden is a cartoon: every cue is soft-edged and tonal, built from sines,
// a little triangle and filtered noise. The output is the same on every run
// and every machine (the only noise comes from a fixed-seed generator, and the
// arithmetic is plain IEEE double), so clips made at build time, at start in a
// browser, or in a test are the same samples.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int Rate = SoundSynth::SampleRate;
constexpr double TwoPi = 2.0 * std::numbers::pi;
// Every clip starts and ends with a short fade so it never clicks on or off.
constexpr double EdgeFadeSeconds = 0.004;
// Each note or noise burst inside a clip tapers off over this long.
constexpr double ToneTaperSeconds = 0.005;

using Samples = std::vector<float>;

// Equal-tempered pitches of the notes the jingles use.
namespace Note {
constexpr double C4 = 261.63, D4 = 293.66, Eb4 = 311.13, G4 = 392.00;
constexpr double C5 = 523.25, E5 = 659.25, G5 = 783.99, A5 = 880.00;
constexpr double C6 = 1046.50, E6 = 1318.51, G6 = 1567.98, C7 = 2093.00;
}  // namespace Note

// The fixed-seed noise source (xorshift32): white noise in -1..1.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state(seed) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t state;
};

std::size_t Frames(double seconds) { return static_cast<std::size_t>(std::lround(seconds * Rate)); }

// Exponential decay with time constant tau after a short linear attack.
double Pluck(double t, double attack, double tau) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// Gain for frame i of a sound `count` frames long: 1, falling to 0 along a
// half cosine over the last few milliseconds, so no sound ends on a step.
double Taper(std::size_t i, std::size_t count) {
    const std::size_t tail = std::min(Frames(ToneTaperSeconds), count);
    const std::size_t left = count - i;
    if (left >= tail) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(left) / static_cast<double>(tail));
}

// A tone whose frequency follows freq(t), shaped by amp(t), added into `out`
// from `start` seconds on. Partials are (multiple, weight) pairs of the
// fundamental, so one call makes a sine, a soft square or a bell.
struct Partial {
    double multiple;
    double weight;
};

void AddTone(Samples& out, double start, double length, const std::function<double(double)>& freq,
             const std::function<double(double)>& amp, const std::vector<Partial>& partials) {
    const std::size_t first = Frames(start);
    const std::size_t count = Frames(length);
    double phase = 0.0;
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        double v = 0.0;
        for (const Partial& p : partials) v += p.weight * std::sin(phase * p.multiple);
        out[first + i] += static_cast<float>(v * amp(t) * Taper(i, count));
        phase += TwoPi * freq(t) / Rate;
    }
}

// Low-passed noise burst (one-pole filter), for the soft "puff" of a pop.
void AddNoise(Samples& out, double start, double length, double cutoffHz, double level, double tau,
              std::uint32_t seed) {
    Noise noise(seed);
    const double k = 1.0 - std::exp(-TwoPi * cutoffHz / Rate);
    double y = 0.0;
    const std::size_t first = Frames(start);
    const std::size_t count = Frames(length);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        y += k * (noise.Next() - y);
        out[first + i] += static_cast<float>(y * level * Pluck(t, 0.001, tau) * Taper(i, count));
    }
}

// Removes any DC offset, fades the edges, and scales the loudest sample to
// `peak`, so every clip leaves headroom for the mixer.
Samples Finish(Samples s, float peak) {
    if (s.empty()) return s;
    // A one-pole high-pass at 20 Hz takes out any offset a gliding tone leaves.
    const double r = std::exp(-TwoPi * 20.0 / Rate);
    double prevIn = 0.0, prevOut = 0.0;
    for (float& v : s) {
        const double y = v - prevIn + r * prevOut;
        prevIn = v;
        prevOut = y;
        v = static_cast<float>(y);
    }
    const std::size_t fade = std::min(Frames(EdgeFadeSeconds), s.size() / 2);
    for (std::size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    float loudest = 0.0f;
    for (float v : s) loudest = std::max(loudest, std::fabs(v));
    if (loudest > 0.0f) {
        for (float& v : s) v *= peak / loudest;
    }
    return s;
}

const std::vector<Partial> Sine = {{1.0, 1.0}};
// Odd harmonics, gently rolled off: a rounded square, like a toy trumpet.
const std::vector<Partial> SoftSquare = {{1.0, 1.0}, {3.0, 0.28}, {5.0, 0.10}, {7.0, 0.04}};
// Triangle-like: odd harmonics falling with the square of their number.
const std::vector<Partial> Mellow = {{1.0, 1.0}, {3.0, 0.11}, {5.0, 0.04}};
// A small glass bell: fundamental plus inharmonic partials.
const std::vector<Partial> Bell = {{1.0, 1.0}, {2.76, 0.22}, {5.4, 0.08}};

// The hero fires a seed: a short soft pluck that drops in pitch, with a puff.
Samples Shoot() {
    constexpr double length = 0.12;
    Samples s(Frames(length));
    AddTone(
        s, 0.0, length, [](double t) { return 420.0 + 520.0 * std::exp(-t / 0.018); },
        [](double t) { return Pluck(t, 0.002, 0.028); }, {{1.0, 1.0}, {2.0, 0.18}});
    AddNoise(s, 0.0, 0.03, 2500.0, 0.35, 0.006, 0x5EED0001u);
    return Finish(std::move(s), 0.50f);
}

// A seed lands on an enemy: a tiny low thump.
Samples Hit() {
    constexpr double length = 0.09;
    Samples s(Frames(length));
    AddTone(
        s, 0.0, length, [](double t) { return 110.0 + 150.0 * std::exp(-t / 0.012); },
        [](double t) { return Pluck(t, 0.0015, 0.022); }, Sine);
    AddNoise(s, 0.0, 0.02, 1200.0, 0.6, 0.004, 0x5EED0002u);
    return Finish(std::move(s), 0.55f);
}

// An enemy pops: three bubbles, each rising in pitch, stepping downwards.
Samples EnemyDown() {
    constexpr double length = 0.36;
    constexpr double bubbleLength = 0.11;
    Samples s(Frames(length));
    const double roots[] = {Note::A5, Note::E5, Note::C5};
    for (int i = 0; i < 3; ++i) {
        const double root = roots[i];
        AddTone(
            s, i * 0.085, bubbleLength,
            [root](double t) { return root * (1.0 + 0.7 * (1.0 - std::exp(-t / 0.03))); },
            [i](double t) { return (1.0 - 0.15 * i) * Pluck(t, 0.003, 0.035); }, Sine);
    }
    return Finish(std::move(s), 0.60f);
}

// The hero is hurt: a low wobble that sags.
Samples Hurt() {
    constexpr double length = 0.30;
    Samples s(Frames(length));
    AddTone(
        s, 0.0, length,
        [](double t) {
            const double sag = 190.0 - 70.0 * (t / length);
            return sag * (1.0 + 0.12 * std::sin(TwoPi * 16.0 * t));
        },
        [](double t) {
            const double body = Pluck(t, 0.006, 0.12);
            return body * (0.8 + 0.2 * std::cos(TwoPi * 16.0 * t));
        },
        Mellow);
    return Finish(std::move(s), 0.60f);
}

// The draft opens: a bright rising chime arpeggio.
Samples Draft() {
    constexpr double length = 0.70;
    constexpr double step = 0.07;
    Samples s(Frames(length));
    const double notes[] = {Note::C6, Note::E6, Note::G6, Note::C7};
    for (int i = 0; i < 4; ++i) {
        const double f = notes[i];
        const double start = i * step;
        AddTone(
            s, start, length - start, [f](double) { return f; },
            [](double t) { return 0.8 * Pluck(t, 0.002, 0.16); }, Bell);
    }
    return Finish(std::move(s), 0.55f);
}

// The run is won: a happy major fanfare, C-E-G then a held high C over a chord.
Samples Win() {
    constexpr double length = 1.15;
    constexpr double step = 0.13;
    constexpr double holdStart = 3 * step;
    Samples s(Frames(length));
    const double notes[] = {Note::C5, Note::E5, Note::G5};
    for (int i = 0; i < 3; ++i) {
        const double f = notes[i];
        AddTone(
            s, i * step, step * 1.2, [f](double) { return f; },
            [](double t) { return Pluck(t, 0.008, 0.12) * std::clamp((0.15 - t) / 0.03, 0.0, 1.0); },
            SoftSquare);
    }
    // The held note sings with a slow vibrato and fades out by the end.
    const double hold = length - holdStart;
    AddTone(
        s, holdStart, hold,
        [](double t) { return Note::C6 * (1.0 + 0.006 * std::sin(TwoPi * 5.5 * t) * std::min(t / 0.2, 1.0)); },
        [hold](double t) { return std::min(t / 0.01, 1.0) * std::exp(-t / 0.45) * std::min((hold - t) / 0.12, 1.0); },
        SoftSquare);
    for (double f : {Note::C5, Note::E5, Note::G5}) {
        AddTone(
            s, holdStart, hold, [f](double) { return f; },
            [hold](double t) { return 0.25 * std::min(t / 0.03, 1.0) * std::exp(-t / 0.5) * std::min((hold - t) / 0.12, 1.0); },
            Mellow);
    }
    return Finish(std::move(s), 0.65f);
}

// The run is lost: a sad minor line falling to a low, drooping C.
Samples Lose() {
    constexpr double length = 1.25;
    constexpr double step = 0.22;
    Samples s(Frames(length));
    const double notes[] = {Note::G4, Note::Eb4, Note::D4};
    for (int i = 0; i < 3; ++i) {
        const double f = notes[i];
        AddTone(
            s, i * step, step * 1.15, [f](double) { return f; },
            [](double t) { return Pluck(t, 0.015, 0.25) * std::clamp((0.25 - t) / 0.05, 0.0, 1.0); },
            Mellow);
    }
    const double lastStart = 3 * step;
    const double last = length - lastStart;
    AddTone(
        s, lastStart, last,
        [last](double t) {
            // Droops a semitone over the note, wavering slowly like a sigh.
            const double droop = std::pow(2.0, -(t / last) / 12.0);
            return Note::C4 * droop * (1.0 + 0.008 * std::sin(TwoPi * 4.0 * t));
        },
        [last](double t) { return std::min(t / 0.02, 1.0) * std::exp(-t / 0.4) * std::min((last - t) / 0.15, 1.0); },
        Mellow);
    // A soft low minor third underneath the last note.
    for (double f : {Note::Eb4 / 2.0, Note::C4 / 2.0}) {
        AddTone(
            s, lastStart, last, [f](double) { return f; },
            [last](double t) { return 0.3 * std::min(t / 0.05, 1.0) * std::exp(-t / 0.45) * std::min((last - t) / 0.15, 1.0); },
            Sine);
    }
    return Finish(std::move(s), 0.60f);
}

}  // namespace

std::vector<float> SoundSynth::Samples(SoundCue cue) {
    switch (cue) {
        case SoundCue::Shoot: return Shoot();
        case SoundCue::Hit: return Hit();
        case SoundCue::EnemyDown: return EnemyDown();
        case SoundCue::Hurt: return Hurt();
        case SoundCue::Draft: return Draft();
        case SoundCue::Win: return Win();
        case SoundCue::Lose: return Lose();
    }
    return {};
}

AudioClip SoundSynth::Clip(SoundCue cue) { return AudioClip(std::string(Describe(cue).name), SampleRate, Samples(cue)); }
