// libFuzzer target for the WAV reader: whatever the bytes, Read() returns a
// sane clip or a message, never crashes or reads outside the input (the target
// is built with AddressSanitizer). A clip it accepts must survive being written
// and read back with its length and rate intact.
//
//   mkdir -p corpus && ./wav_fuzz corpus <build>/assets/sounds
// (the first folder collects new inputs; the generated clips are the seeds).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "wav_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const WavFile::ReadResult r = WavFile::Read(std::span<const std::uint8_t>(data, size), "fuzz");
    if (!r) {
        Require(!r.error.empty(), "a refused file must say why");
        return 0;
    }
    Require(r.error.empty(), "an accepted file carries no error");
    Require(r.clip->FrameCount() <= size, "more frames than input bytes");
    for (float s : r.clip->Samples()) Require(std::isfinite(s) && s >= -1.0f && s <= 1.0f, "sample out of range");

    const WavFile::ReadResult again = WavFile::Read(WavFile::Encode(*r.clip), "again");
    Require(static_cast<bool>(again), "a written clip must read back");
    Require(again.clip->FrameCount() == r.clip->FrameCount(), "round trip changed the length");
    Require(again.clip->SampleRate() == r.clip->SampleRate(), "round trip changed the rate");
    return 0;
}
