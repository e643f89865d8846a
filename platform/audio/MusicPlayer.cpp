/*
 * Turns a score into mono samples with a fixed pool of small oscillators driven by two step
 * clocks, one for the theme and one for a stinger. The setters write the wanted state into `asked`
 * under the lock; Render copies it to `now` and cuts the buffer into stretches that end wherever a
 * clock's step ends. At a step's start Trigger gives its notes to free voices, then Synthesise
 * sums the voices and applies the smoothed gain. Clock indices refer to themes in `score`, so both
 * clocks are cleared when the score changes. A clock moved to another step needs Retime before it
 * runs on.
 */
#include "platform/audio/MusicPlayer.h"

#include <algorithm>
#include <cmath>

namespace {

// sin(2 pi p) for p in [0, 1): a parabola refined once (error below 0.1 %),
// a few multiplies instead of a library call per sample per voice.
inline float Sine(float p) {
    // Folding p into [-0.5, 0.5) lets one odd parabola serve both half waves. For p = 1/12 (30
    // degrees) y is 0.5556, and the refinement brings it to 0.5.
    const float q = p < 0.5f ? p : p - 1.0f;
    const float y = 8.0f * q - 16.0f * q * std::fabs(q);
    return 0.225f * (y * std::fabs(y) - y) + y;
}

// The band-limiting correction at a saw's or square's jump (polyBLEP), so the
// edges do not alias into whistles at high notes.
inline float Blep(float p, float dt) {
    // p is the phase since the jump and dt the phase step per sample. The correction climbs from 0
    // to 1 in the last sample before the jump and from -1 back to 0 in the first one after it. The
    // two windows stay apart because callers keep dt at 0.45 or less.
    if (p < dt) {
        const float t = p / dt;
        return t + t - t * t - 1.0f;
    }
    if (p > 1.0f - dt) {
        const float t = (p - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Below this the envelope counts as silent: -80 dB.
constexpr float EnvelopeFloor = 1e-4f;

std::uint32_t Mix(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The result seeds a xorshift generator, which would stay at 0 for ever if it started there.
    return h != 0 ? h : 1u;
}

}  // namespace

// One note being played. Start copies everything it needs from the instrument, so a voice can ring
// on after its score has been replaced. Trigger sets `owner` after Start, and ReleaseOwner uses it
// to let go of one side's notes.
struct MusicPlayer::Voice {
    bool on = false;
    int owner = 0;  // 0 the theme, 1 a stinger
    std::uint64_t serial = 0;
    MusicWave wave = MusicWave::Sine;
    float phase = 0.0f;
    float inc = 0.0f;  // cycles per sample
    float partial = 0.0f;
    float amp = 0.0f;
    int stage = 0;  // 0 attack, 1 decay, 2 release
    float env = 0.0f;
    float attackStep = 1.0f;
    float decayKeep = 0.0f;  // the share of (env - sustain) kept per sample
    float sustain = 0.0f;
    float releaseSamples = 1.0f;
    float releaseStep = 0.0f;
    std::int64_t holdLeft = 0;  // samples until the note lets go
    float cut = 0.0f;           // the low-pass's coefficient, 0 open
    float bright = 0.0f;
    float lp1 = 0.0f, lp2 = 0.0f;
    float dropAmount = 0.0f, dropEnv = 0.0f, dropKeep = 1.0f;
    float vibDepth = 0.0f, vibPhase = 0.0f, vibInc = 0.0f;
    std::uint32_t noise = 1;

    void Start(const MusicInstrument& ins, float frequency, float level, std::int64_t hold, int sampleRate,
               std::uint32_t seed) {
        const float r = static_cast<float>(sampleRate);
        on = true;
        wave = ins.wave;
        phase = 0.0f;
        // Cycles per sample, held below the half cycle a sample rate can carry: 440 Hz at 48000
        // gives about 0.0092.
        inc = std::min(frequency / r, 0.45f);
        partial = ins.partial;
        amp = level;
        stage = 0;
        env = 0.0f;
        // The attack is linear. The shortest one, 0.002 s at 48000 Hz, takes 96 samples of 1/96
        // each.
        attackStep = 1.0f / std::max(1.0f, std::max(ins.attack, MinAttack) * r);
        // The distance to the sustain level shrinks to 1/e of itself in `decay` seconds.
        decayKeep = std::exp(-1.0f / (ins.decay * r));
        sustain = ins.sustain;
        releaseSamples = std::max(ins.release, MinRelease) * r;
        holdLeft = std::max<std::int64_t>(hold, 1);
        // One-pole coefficient for a cutoff in Hz: 1000 Hz at 48000 gives about 0.123. Zero makes
        // Run skip the filter.
        cut = ins.cutoff > 0.0f ? std::min(1.0f, 1.0f - std::exp(-6.2831853f * ins.cutoff / r)) : 0.0f;
        bright = ins.bright;
        lp1 = lp2 = 0.0f;
        // `drop` is in semitones and becomes the extra share of pitch at the start: 12 gives 1.0,
        // so the note begins near twice its frequency and falls to it as dropEnv decays.
        dropAmount = ins.drop > 0.0f ? std::exp2(ins.drop / 12.0f) - 1.0f : 0.0f;
        dropEnv = 1.0f;
        dropKeep = std::exp(-1.0f / (ins.dropTime * r));
        vibDepth = ins.vibrato > 0.0f ? std::exp2(ins.vibrato / 12.0f) - 1.0f : 0.0f;
        vibPhase = 0.0f;
        vibInc = 5.0f / r;
        noise = seed;
    }

    // The linear fade is measured from the present envelope, so a quiet note takes as long to let
    // go as a loud one. A second call must change nothing: recomputing the step from a smaller
    // envelope would stretch the tail.
    void Release() {
        if (stage == 2) return;
        stage = 2;
        releaseStep = env / releaseSamples;
    }

    // The envelope's next value; turns the voice off when it reaches 0.
    float Envelope() {
        switch (stage) {
            case 0:
                env += attackStep;
                if (env >= 1.0f) {
                    env = 1.0f;
                    stage = 1;
                }
                break;
            case 1:
                env = sustain + (env - sustain) * decayKeep;
                // The decay only approaches its sustain level, so with a sustain of 0 it would
                // never end by itself; below the floor it is handed to the release, which does
                // reach 0.
                if (env < EnvelopeFloor) Release();
                break;
            default:
                env -= releaseStep;
                if (env <= 0.0f) {
                    env = 0.0f;
                    on = false;
                }
                return env;
        }
        // The hold counts from the note's first sample, attack included. A hold of 48 samples
        // under a 96-sample attack lets go at an envelope of 0.5.
        if (--holdLeft <= 0) Release();
        return env;
    }

    // Adds the voice to `out`, stopping early once the envelope turns it off. The wave is a
    // template argument, so its choice costs no branch per sample.
    template <MusicWave W>
    void Run(float* out, std::size_t frames) {
        for (std::size_t i = 0; i < frames && on; ++i) {
            float step = inc;
            if (dropAmount > 0.0f) {
                dropEnv *= dropKeep;
                step *= 1.0f + dropAmount * dropEnv;
            }
            if (vibDepth > 0.0f) {
                vibPhase += vibInc;
                if (vibPhase >= 1.0f) vibPhase -= 1.0f;
                // Vibrato grows in over the note's attack and first moments.
                step *= 1.0f + vibDepth * Sine(vibPhase) * std::min(1.0f, env);
            }
            // Drop and vibrato can lift the step above the limit set in Start: 0.3 with a drop of
            // 12 semitones would near 0.6. The cap keeps Blep's windows apart and lets a single
            // subtraction wrap the phase.
            step = std::min(step, 0.45f);
            float x;
            if constexpr (W == MusicWave::Sine) {
                x = Sine(phase);
                if (partial > 0.0f) {
                    // Twice the phase, wrapped, is the octave above. It is scaled by the envelope
                    // here and again at the output, so at envelope 0.5 the note is at a half and
                    // its partial at about a quarter.
                    const float p2 = phase < 0.5f ? phase * 2.0f : phase * 2.0f - 1.0f;
                    // The upper partial dies away faster than the note, as a struck bar's does.
                    x += partial * env * Sine(p2);
                }
            } else if constexpr (W == MusicWave::Triangle) {
                x = phase < 0.25f ? 4.0f * phase : phase < 0.75f ? 2.0f - 4.0f * phase : 4.0f * phase - 4.0f;
            } else if constexpr (W == MusicWave::Saw) {
                const float p = phase + 0.5f >= 1.0f ? phase - 0.5f : phase + 0.5f;  // starts at 0, like the others
                // The saw falls from 1 to -1 where p wraps. Subtracting the correction takes 1 off
                // just before the wrap and adds 1 just after, so both sides meet at 0.
                x = 2.0f * p - 1.0f - Blep(p, step);
            } else if constexpr (W == MusicWave::Square) {
                const float half = phase + 0.5f >= 1.0f ? phase - 0.5f : phase + 0.5f;
                // Two jumps per cycle: up at phase 0, where the correction is added, and down at
                // 0.5, where it is subtracted.
                x = (phase < 0.5f ? 1.0f : -1.0f) + Blep(phase, step) - Blep(half, step);
            } else {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                // The signed reading of the 32 bits, divided by 2^31, spreads the noise over -1 to
                // 1.
                x = static_cast<float>(static_cast<std::int32_t>(noise)) * (1.0f / 2147483648.0f);
            }
            phase += step;
            if (phase >= 1.0f) phase -= 1.0f;
            const float e = Envelope();
            if (cut > 0.0f) {
                // Two one-pole stages: a gentle slope that opens with the note's brightness.
                const float k = bright > 0.0f ? std::min(1.0f, cut * (1.0f + bright * e)) : cut;
                // k stays at 1 or below, so each stage moves towards its input without
                // overshooting it.
                lp1 += k * (x - lp1);
                lp2 += k * (lp1 - lp2);
                x = lp2;
            }
            out[i] += x * e * amp;
        }
    }
};

// The whole pool is allocated here, so starting a note on the audio thread allocates nothing.
MusicPlayer::MusicPlayer() : voices(MaxVoices) {}
// Defined here because destroying the vector needs the complete Voice, which the header only
// declares.
MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::SetScore(std::shared_ptr<const MusicScore> fresh) {
    std::lock_guard guard(lock);
    asked.score = std::move(fresh);
    // The indices pointed into the old score. A theme has to be asked for again by name after
    // this; clearing askedName as well keeps AskedTheme in agreement.
    asked.theme = -1;
    asked.stinger = -1;
    askedName.clear();
}

void MusicPlayer::Reset() {
    std::lock_guard guard(lock);
    const std::uint32_t stings = asked.stingSerial;
    asked = {};
    // Counting on from the old serial also keeps later stingers audible. Restarted at 0, one new
    // Sting could bring it back to the value already in stingSeen and be missed.
    asked.stingSerial = stings;  // no stinger is started by the reset
    askedName.clear();
}

bool MusicPlayer::HasScore() const {
    std::lock_guard guard(lock);
    return asked.score != nullptr;
}

void MusicPlayer::Play(std::string_view name, int level) {
    std::lock_guard guard(lock);
    // Asked every frame: the same again changes nothing.
    if (level == asked.level && name == askedName && (asked.theme >= 0 || name.empty())) return;
    // A name that is not found is stored as no theme with an empty name, so asking for it again
    // repeats the lookup instead of returning early.
    asked.theme = asked.score ? asked.score->Find(name) : -1;
    asked.level = level;
    askedName = asked.theme >= 0 ? std::string(name) : std::string();
}

void MusicPlayer::Sting(std::string_view name) {
    std::lock_guard guard(lock);
    const int index = asked.score ? asked.score->Find(name) : -1;
    if (index < 0) return;
    asked.stinger = index;
    // A serial rather than a flag lets the same stinger be asked for twice in a row. Several calls
    // between two buffers start just the last one.
    ++asked.stingSerial;
}

void MusicPlayer::SetLevel(float value) {
    std::lock_guard guard(lock);
    // A NaN would pass through clamp and then stick in the smoothed gain, so non-finite values
    // become 1 first.
    asked.level01 = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
}

void MusicPlayer::SetQuiet(bool quiet) {
    std::lock_guard guard(lock);
    asked.quiet = quiet;
}

void MusicPlayer::SetHeld(bool held) {
    std::lock_guard guard(lock);
    asked.held = held;
}

float MusicPlayer::Level() const {
    std::lock_guard guard(lock);
    return asked.level01;
}

std::string MusicPlayer::AskedTheme() const {
    std::lock_guard guard(lock);
    return askedName;
}

int MusicPlayer::AskedLevel() const {
    std::lock_guard guard(lock);
    return asked.level;
}

void MusicPlayer::TakeRequest() {
    std::unique_lock guard(lock, std::try_to_lock);
    // With the lock busy, `now` and `score` keep their values from the last buffer that got it, so
    // the two still belong together.
    if (!guard.owns_lock()) return;
    if (asked.score != score) {
        // A new score: what played belongs to the old one.
        score = asked.score;
        theme = {};
        stinger = {};
        themeMuted = false;
        // The notes fade through their release instead of stopping dead.
        for (Voice& v : voices) v.Release();
    }
    now = asked;
    if (now.stingSerial != stingSeen) {
        stingSeen = now.stingSerial;
        if (score && now.stinger >= 0 && now.stinger < static_cast<int>(score->themes.size())) {
            stinger = {now.stinger, 0, 0, 0};
            Retime(stinger);
            ReleaseOwner(0);
            ReleaseOwner(1);
            // Stays set after the stinger is over, until StepTheme meets a bar line and clears it.
            themeMuted = true;
        }
    }
}

// Sets how many samples the clock's present step lasts. At 2756.25 samples a step, the first four
// last 2756, 2757, 2756 and 2756, exactly 11025 together, where rounding each alone would lose
// one.
void MusicPlayer::Retime(Clock& clock) const {
    if (!score || clock.theme < 0) {
        clock.stepSamples = 0;
        return;
    }
    const double perStep = rate * score->themes[static_cast<std::size_t>(clock.theme)].SecondsPerStep();
    // Each step ends on the sample nearest its exact time from the theme's
    // start, so a loop is always the same number of samples long.
    const auto at = [perStep](std::int64_t step) { return std::llround(static_cast<double>(step) * perStep); };
    // At least one sample, so Render's loop moves forward at every step.
    clock.stepSamples = std::max<std::int64_t>(1, at(clock.step + 1) - at(clock.step));
}

void MusicPlayer::ReleaseOwner(int owner) {
    for (Voice& v : voices)
        if (v.on && v.owner == owner) v.Release();
}

// Starts the notes that begin exactly on this step, in the tracks that play at this level. The
// level is checked here and nowhere later, so a note already sounding is not touched by a level
// change.
void MusicPlayer::Trigger(const MusicTheme& t, int themeIndex, std::int32_t step, int level, int owner) {
    const double perStep = rate * t.SecondsPerStep();
    for (std::size_t ti = 0; ti < t.tracks.size(); ++ti) {
        const MusicTrack& track = t.tracks[ti];
        if (level < track.minLevel || level > track.maxLevel) continue;
        // A track shorter than its theme repeats inside it: with a length of 16, step 20 plays the
        // track's step 4. The search below relies on notes sorted by step.
        const std::int32_t local = step % track.length;
        auto it = std::lower_bound(track.notes.begin(), track.notes.end(), local,
                                   [](const MusicNote& n, std::int32_t s) { return n.step < s; });
        for (; it != track.notes.end() && it->step == local; ++it) {
            Voice* free = nullptr;
            for (Voice& v : voices) {
                if (!v.on) {
                    free = &v;
                    break;
                }
            }
            if (free == nullptr) {
                // Taking a sounding voice would cut its note: the new one is left out.
                droppedNotes.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            const MusicInstrument& ins = score->instruments[static_cast<std::size_t>(track.instrument)];
            const std::int64_t hold = std::llround(it->length * perStep);
            // The noise of a drum hit depends only on where it is in the score,
            // so every pass of a loop is the same samples.
            const std::uint32_t seed = Mix(static_cast<std::uint32_t>(themeIndex * 131 + static_cast<int>(ti)),
                                           static_cast<std::uint32_t>(local));
            free->Start(ins, it->frequency, ins.gain * track.gain * it->velocity, hold, rate, seed);
            free->owner = owner;
            free->serial = ++serial;
        }
    }
}

void MusicPlayer::StepTheme() {
    const MusicTheme* t = &score->themes[static_cast<std::size_t>(theme.theme)];
    if (theme.step >= t->length) {
        if (!t->loops) {
            theme = {};
            return;
        }
        theme.step = 0;
        // Rounding makes a step's length depend on its position, so the length worked out for the
        // step past the end does not hold for step 0.
        Retime(theme);
    }
    if (theme.step % t->StepsPerBar() == 0) {
        // A bar line: the place for every change.
        themeMuted = stinger.theme >= 0;
        if (now.theme != theme.theme) {
            if (now.theme < 0) {
                theme = {};
                return;
            }
            theme = {now.theme, 0, 0, 0};
            Retime(theme);
            // Trigger below must read the tracks of the new theme, not those of the one just left.
            t = &score->themes[static_cast<std::size_t>(theme.theme)];
        }
        themeLevel = now.level;
    }
    // While a fade-out is under way the gain is still above 0 and notes go on starting. Once
    // Render has set it to exactly 0 with a target of 0, the clock runs on without them.
    if (!themeMuted && gain + target > 0.0f) Trigger(*t, theme.theme, theme.step, themeLevel, 0);
}

// Plays a stinger's step, at level 1 and with owner 1. It ends at its length whether or not the
// theme is marked as looping.
void MusicPlayer::StepStinger() {
    const MusicTheme& s = score->themes[static_cast<std::size_t>(stinger.theme)];
    if (stinger.step >= s.length) {
        // The theme comes back at its next bar line.
        stinger = {};
        return;
    }
    if (gain + target > 0.0f) Trigger(s, stinger.theme, stinger.step, 1, 1);
}

void MusicPlayer::Synthesise(float* out, std::size_t frames) {
    // The voices add to the buffer, so it has to be cleared first.
    std::fill(out, out + frames, 0.0f);
    for (Voice& v : voices) {
        if (!v.on) continue;
        switch (v.wave) {
            case MusicWave::Sine: v.Run<MusicWave::Sine>(out, frames); break;
            case MusicWave::Triangle: v.Run<MusicWave::Triangle>(out, frames); break;
            case MusicWave::Square: v.Run<MusicWave::Square>(out, frames); break;
            case MusicWave::Saw: v.Run<MusicWave::Saw>(out, frames); break;
            case MusicWave::Noise: v.Run<MusicWave::Noise>(out, frames); break;
        }
    }
    for (std::size_t i = 0; i < frames; ++i) {
        // Smoothed once per sample over the sum, so theme and stinger notes share the same fade.
        gain += (target - gain) * gainStep;
        out[i] *= gain;
    }
}

bool MusicPlayer::Render(float* out, std::size_t frames, int deviceRate) {
    TakeRequest();
    // Clamped before the comparison, so a rate outside the range does not count as a change on
    // every call.
    deviceRate = std::clamp(deviceRate, 1000, 384000);
    if (deviceRate != rate) {
        rate = deviceRate;
        Retime(theme);
        Retime(stinger);
    }
    // At 48000 Hz the time constant is 1920 samples, a share of about 0.00052 per sample.
    gainStep = 1.0f - std::exp(-1.0f / (GainSeconds * static_cast<float>(rate)));
    // The factors multiply: a level of 0.8, quiet and held, aims at 0.8 * 0.5 * 0.35 = 0.14.
    target = now.level01 * (now.quiet ? QuietGain : 1.0f) * (now.held ? HeldGain : 1.0f);
    if (!score) {
        std::fill(out, out + frames, 0.0f);
        return false;
    }
    // Faded out at level 0: nothing is heard, so nothing is made.
    const bool silent = target <= 0.0f && gain < EnvelopeFloor;
    if (silent) {
        // The smoothing only approaches 0, so the last trace is dropped here; the step functions
        // test for an exact 0.
        gain = 0.0f;
        for (Voice& v : voices) v.on = false;
    }
    bool sounded = false;
    std::size_t done = 0;
    // Each pass covers a stretch in which no step begins, so notes start on their exact sample
    // whatever the buffer size. With 512 frames wanted and 200 left in the step, the passes are
    // 200 and then up to 312.
    while (done < frames) {
        if (theme.theme < 0 && now.theme >= 0 && now.theme < static_cast<int>(score->themes.size())) {
            theme = {now.theme, 0, 0, 0};
            Retime(theme);
            themeLevel = now.level;
            themeMuted = stinger.theme >= 0;
        }
        // The theme goes first, while an ending stinger still has its clock. If the stinger ends
        // on the very sample of a bar line, the theme therefore stays muted until the next one.
        if (theme.theme >= 0 && theme.sampleInStep == 0) StepTheme();
        if (stinger.theme >= 0 && stinger.sampleInStep == 0) StepStinger();
        std::size_t n = frames - done;
        if (theme.theme >= 0) n = std::min<std::size_t>(n, static_cast<std::size_t>(theme.stepSamples - theme.sampleInStep));
        if (stinger.theme >= 0)
            n = std::min<std::size_t>(n, static_cast<std::size_t>(stinger.stepSamples - stinger.sampleInStep));
        const bool anyVoice = std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return v.on; });
        if (silent || !anyVoice) {
            std::fill(out + done, out + done + n, 0.0f);
            // The gain still follows its target, so a later note starts from where it should.
            if (!silent) gain = target + (gain - target) * std::pow(1.0f - gainStep, static_cast<float>(n));
        } else {
            Synthesise(out + done, n);
            sounded = true;
        }
        // Both clocks advance whether or not anything sounded, which keeps a muted or silent theme
        // in time.
        for (Clock* c : {&theme, &stinger}) {
            if (c->theme < 0) continue;
            c->sampleInStep += static_cast<std::int64_t>(n);
            if (c->sampleInStep >= c->stepSamples) {
                // The step may now equal the theme's length; the next pass sees a step beginning
                // and wraps or ends it there.
                ++c->step;
                c->sampleInStep = 0;
                Retime(*c);
            }
        }
        done += n;
    }
    int sounding = 0;
    for (const Voice& v : voices) sounding += v.on ? 1 : 0;
    soundingVoices.store(sounding, std::memory_order_relaxed);
    playingTheme.store(theme.theme, std::memory_order_relaxed);
    playingStinger.store(stinger.theme, std::memory_order_relaxed);
    return sounded;
}
