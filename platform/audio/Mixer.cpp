#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MusicPlayer.h"

Mixer::Mixer(int rate, int maxVoices, std::shared_ptr<MusicPlayer> musicPlayer)
    : deviceRate(std::clamp(rate, AudioClip::MinSampleRate, AudioClip::MaxSampleRate)),
      voices(static_cast<std::size_t>(std::max(1, maxVoices))),
      music(std::move(musicPlayer)),
      queue(voices.size()) {}

void Mixer::SetEffectsGain(float value) {
    effectsTarget.store(std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f, std::memory_order_relaxed);
}

void Mixer::SetSilenced(bool value) {
    silenced.store(value, std::memory_order_relaxed);
    if (!value) faded.store(false, std::memory_order_relaxed);
}

void Mixer::Play(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) {
    if (!clip || clip->Empty()) return;
    std::lock_guard lock(queueLock);
    const std::size_t slot = (queueHead + queueCount) % queue.size();
    queue[slot] = {clip, volume, pitch};
    if (queueCount < queue.size()) {
        ++queueCount;
    } else {
        queueHead = (queueHead + 1) % queue.size();
    }
}

void Mixer::StopAll() {
    std::lock_guard lock(queueLock);
    for (Request& r : queue) r.clip.reset();
    queueCount = 0;
    stopRequested = true;
}

float Mixer::Limit(float x) {
    const float a = std::fabs(x);
    if (!(a > LimitKnee)) return std::isnan(x) ? 0.0f : x;
    constexpr float headroom = 1.0f - LimitKnee;
    // Slope 1 at the knee, so the bend is inaudible where it starts.
    const float bent = LimitKnee + headroom * std::tanh((a - LimitKnee) / headroom);
    return std::copysign(std::min(bent, 1.0f), x);
}

void Mixer::TakeRequests() {
    std::unique_lock lock(queueLock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    if (stopRequested) {
        for (Voice& v : voices) v.clip.reset();
        stopRequested = false;
    }
    for (; queueCount > 0; --queueCount) {
        StartVoice(queue[queueHead]);
        queueHead = (queueHead + 1) % queue.size();
    }
}

void Mixer::StartVoice(Request& request) {
    // A free voice if there is one, else the oldest.
    Voice* target = &voices[0];
    for (Voice& v : voices) {
        if (!v.clip) {
            target = &v;
            break;
        }
        if (v.serial < target->serial) target = &v;
    }
    float pitch = std::isfinite(request.pitch) ? request.pitch : 1.0f;
    pitch = std::clamp(pitch, MinPitch, MaxPitch);
    const float volume = std::isfinite(request.volume) ? std::clamp(request.volume, 0.0f, MaxVolume) : 0.0f;
    target->clip = std::move(request.clip);
    target->position = 0;
    const double step = static_cast<double>(pitch) * target->clip->SampleRate() / deviceRate;
    target->step = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(std::ldexp(step, FracBits))));
    target->volume = volume;
    target->serial = nextSerial++;
}

void Mixer::MixChunk(float* acc, std::size_t frames) {
    constexpr float fracScale = 1.0f / 4294967296.0f;
    for (Voice& v : voices) {
        if (!v.clip) continue;
        const float* s = v.clip->Samples().data();
        const std::size_t n = v.clip->FrameCount();
        const std::uint64_t end = static_cast<std::uint64_t>(n) << FracBits;
        std::uint64_t pos = v.position;
        // Frames this voice still has, so the loop below needs no end test.
        const std::uint64_t left = pos < end ? (end - pos + v.step - 1) / v.step : 0;
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, left));
        for (std::size_t i = 0; i < count; ++i) {
            const auto index = static_cast<std::size_t>(pos >> FracBits);
            const float frac = static_cast<float>(static_cast<std::uint32_t>(pos)) * fracScale;
            const float a = s[index];
            // Past the last sample the clip fades to the silence after it.
            const float b = index + 1 < n ? s[index + 1] : 0.0f;
            acc[i] += v.volume * (a + (b - a) * frac);
            pos += v.step;
        }
        v.position = pos;
        // Finished voices let go of their clip here, on the audio thread; the
        // game keeps its clips for the whole process, so this never frees one.
        if (pos >= end) v.clip.reset();
    }
}

void Mixer::SetGain(float value) {
    masterGain.store(std::isfinite(value) ? std::clamp(value, 0.0f, MaxVolume) : 1.0f, std::memory_order_relaxed);
}

namespace {

// One step of a straight ramp towards `target`, landing on it exactly, so a
// ramp that has arrived multiplies by its target.
inline float Approach(float now, float target, float step) {
    if (now < target) return std::min(target, now + step);
    return now > target ? std::max(target, now - step) : now;
}

}  // namespace

void Mixer::Mix(std::span<float> interleaved, int channels) {
    if (channels < 1) {
        std::fill(interleaved.begin(), interleaved.end(), 0.0f);
        return;
    }
    TakeRequests();
    const auto ch = static_cast<std::size_t>(channels);
    const std::size_t frames = interleaved.size() / ch;
    float acc[ChunkFrames];
    float tune[ChunkFrames];
    float* out = interleaved.data();
    const float master = masterGain.load(std::memory_order_relaxed);
    const float effectsGoal = effectsTarget.load(std::memory_order_relaxed);
    const float awayGoal = silenced.load(std::memory_order_relaxed) ? 0.0f : 1.0f;
    const float share = 1.0f / (RampSeconds * static_cast<float>(deviceRate));
    // The effects' envelope falls by this much per chunk: a dip lets go over about a quarter second.
    const float envelopeKeep = std::exp(-static_cast<float>(ChunkFrames) / (0.25f * static_cast<float>(deviceRate)));
    for (std::size_t done = 0; done < frames;) {
        const std::size_t count = std::min(ChunkFrames, frames - done);
        if (awayGoal == 0.0f && awayNow == 0.0f) {
            // Silenced and faded: nothing moves on until the mixer is woken.
            faded.store(true, std::memory_order_relaxed);
            std::fill(out, out + count * ch, 0.0f);
            out += count * ch;
            done += count;
            continue;
        }
        std::fill(acc, acc + count, 0.0f);
        MixChunk(acc, count);
        const bool withMusic = music && music->Render(tune, count, deviceRate);
        float peak = 0.0f;
        for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(acc[i]));
        peak *= effectsGoal;
        effectsEnvelope = peak > effectsEnvelope ? peak : effectsEnvelope * envelopeKeep;
        const float duckGoal = 1.0f - DuckDepth * std::min(1.0f, effectsEnvelope / DuckFull);
        if (!withMusic && effectsNow == 1.0f && effectsGoal == 1.0f && awayNow == 1.0f && awayGoal == 1.0f) {
            // The effects alone at their full level: the mix exactly as it is without music.
            for (std::size_t i = 0; i < count; ++i) {
                const float y = Limit(acc[i] * master);
                for (std::size_t c = 0; c < ch; ++c) *out++ = y;
            }
            duckNow = duckGoal;
            done += count;
            continue;
        }
        // The dip moves in a straight line across the chunk, never in a step.
        const float duckStep = (duckGoal - duckNow) / static_cast<float>(count);
        for (std::size_t i = 0; i < count; ++i) {
            effectsNow = Approach(effectsNow, effectsGoal, share);
            awayNow = Approach(awayNow, awayGoal, share);
            duckNow += duckStep;
            float sum = acc[i] * effectsNow;
            if (withMusic) sum += tune[i] * duckNow;
            const float y = Limit(sum * awayNow * master);
            for (std::size_t c = 0; c < ch; ++c) *out++ = y;
        }
        duckNow = duckGoal;
        done += count;
    }
    // A trailing partial frame of the buffer stays silent.
    std::fill(out, interleaved.data() + interleaved.size(), 0.0f);
    int active = 0;
    for (const Voice& v : voices) active += v.clip ? 1 : 0;
    activeVoices.store(active, std::memory_order_relaxed);
}

void Mixer::Mix(std::span<std::int16_t> interleaved, int channels) {
    float block[ChunkFrames];
    const auto ch = static_cast<std::size_t>(std::max(channels, 1));
    // Whole frames per block, so a block boundary never splits a frame.
    const std::size_t blockSamples = std::max<std::size_t>(ch, ChunkFrames / ch * ch);
    std::size_t done = 0;
    while (done < interleaved.size()) {
        const std::size_t count = std::min(blockSamples, interleaved.size() - done);
        if (count > ChunkFrames) break;  // more channels than a block holds
        Mix(std::span<float>(block, count), channels);
        for (std::size_t i = 0; i < count; ++i) {
            // Limit() keeps |y| < 1, so this can never wrap to the other sign.
            interleaved[done + i] = static_cast<std::int16_t>(std::lround(block[i] * 32767.0f));
        }
        done += count;
    }
    std::fill(interleaved.begin() + static_cast<std::ptrdiff_t>(done), interleaved.end(),
              std::int16_t{0});
}
