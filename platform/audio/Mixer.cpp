#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"

Mixer::Mixer(int rate, int maxVoices)
    : deviceRate(std::clamp(rate, AudioClip::MinSampleRate, AudioClip::MaxSampleRate)),
      voices(static_cast<std::size_t>(std::max(1, maxVoices))),
      queue(voices.size()) {}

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

void Mixer::Mix(std::span<float> interleaved, int channels) {
    if (channels < 1) {
        std::fill(interleaved.begin(), interleaved.end(), 0.0f);
        return;
    }
    TakeRequests();
    const auto ch = static_cast<std::size_t>(channels);
    const std::size_t frames = interleaved.size() / ch;
    float acc[ChunkFrames];
    float* out = interleaved.data();
    const float master = masterGain.load(std::memory_order_relaxed);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t count = std::min(ChunkFrames, frames - done);
        std::fill(acc, acc + count, 0.0f);
        MixChunk(acc, count);
        for (std::size_t i = 0; i < count; ++i) {
            const float y = Limit(acc[i] * master);
            for (std::size_t c = 0; c < ch; ++c) *out++ = y;
        }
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
