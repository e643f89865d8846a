/*
 * Spreads clip synthesis over calls to Step, with next counting the clips already attempted, and
 * gives the session the whole set once. DebugJson can be read at any point and reports the clips
 * made so far.
 */
#include "platform/hosts/web/WebClipMaker.h"

#include <emscripten.h>

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Json.h"

void WebClipMaker::Step(GameSession& session) {
    if (handedOver) return;
    const double start = emscripten_get_now();
    if (next < clips.Count()) clips.Synthesise(next++);
    // Tested after the increment, so the call that makes the last clip also hands the set over.
    if (next >= clips.Count()) {
        session.SetClips(clips);
        handedOver = true;
    }
    milliseconds += emscripten_get_now() - start;
}

std::uint32_t WebClipMaker::Hash16(const AudioClip& clip) {
    std::uint32_t h = 2166136261u;
    auto mix = [&h](std::uint8_t byte) {
        h ^= byte;
        h *= 16777619u;
    };
    for (float s : clip.Samples()) {
        // Exact: every sample is a 16-bit value over 32768.
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32768.0f)));
        mix(static_cast<std::uint8_t>(v & 0xFFu));
        mix(static_cast<std::uint8_t>(v >> 8));
    }
    return h;
}

std::string WebClipMaker::DebugJson() const {
    std::string out = "{\"made\":" + std::to_string(next) + ",\"of\":" + std::to_string(clips.Count()) +
                      ",\"ms\":" + Json::Fixed(milliseconds, 2) + ",\"clips\":[";
    bool first = true;
    for (std::size_t i = 0; i < next; ++i) {
        const SoundClips::ClipPtr& clip = clips.At(i);
        // Empty slots are skipped, so the list can be shorter than the "made" count.
        if (clip == nullptr) continue;
        out += first ? "" : ",";
        first = false;
        out += "{\"name\":" + Json::Quote(clip->Name()) + ",\"rate\":" + std::to_string(clip->SampleRate()) +
               ",\"frames\":" + std::to_string(clip->FrameCount()) + ",\"fnv1a\":" + std::to_string(Hash16(*clip)) + "}";
    }
    return out + "]}";
}
