/*
 * Brings every sample into range once, at construction; afterwards the clip is only read.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

AudioClip::AudioClip(std::string clipName, int rate, std::vector<float> pcm)
    : name(std::move(clipName)), sampleRate(rate), samples(std::move(pcm)) {
    if (rate < MinSampleRate || rate > MaxSampleRate) {
        // A valid fallback rate keeps DurationSeconds() from dividing by zero: a refused clip
        // lasts 0 seconds.
        sampleRate = 44100;
        samples.clear();
        return;
    }
    for (float& s : samples) {
        s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    }
}

double AudioClip::DurationSeconds() const {
    return static_cast<double>(samples.size()) / static_cast<double>(sampleRate);
}
