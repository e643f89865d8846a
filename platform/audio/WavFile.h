#pragma once
// Reading and writing the game's sound clips as RIFF/WAVE files.
//
// Read accepts PCM at 8 (unsigned), 16, 24 or 32 bits and IEEE float at 32 or
// 64 bits, plain or WAVE_FORMAT_EXTENSIBLE, with 1 to MaxChannels channels
// (averaged down to mono) at any rate in AudioClip::MinSampleRate..MaxSampleRate.
// Chunks other than "fmt " and "data" are skipped, honouring the pad byte after
// an odd-sized chunk; "fmt " and "data" may come in either order.
//
// Every malformed input - too short, wrong magic, a chunk running past the end
// of the file or of the RIFF form, zero or too many channels, an absurd rate,
// a block size that does not match the format, a missing or repeated chunk -
// gives a null clip and a one-line message saying what is wrong. Nothing is
// read outside the given bytes, whatever the sizes inside the file claim.
//
// Write produces 16-bit mono PCM, the format every tool and browser plays.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

class WavFile {
public:
    static constexpr int MaxChannels = 8;
    // No cue in the game lasts minutes; a longer clip is a wrong file.
    static constexpr int MaxSeconds = 600;
    // Load() refuses files bigger than this before reading them.
    static constexpr std::uintmax_t MaxFileBytes = 64u * 1024u * 1024u;

    struct ReadResult {
        std::shared_ptr<const AudioClip> clip;  // null on failure
        std::string error;                      // empty on success
        explicit operator bool() const { return clip != nullptr; }
    };

    // Parse a whole WAV file held in memory; the clip gets `name`.
    static ReadResult Read(std::span<const std::uint8_t> bytes, std::string name);
    // Read a file; the clip is named after the file's stem ("shoot" for
    // ".../shoot.wav"). Errors start with the path.
    static ReadResult Load(const std::string& path);

    // The clip as a 16-bit mono PCM WAV file at the clip's own rate.
    static std::vector<std::uint8_t> Encode(const AudioClip& clip);
    // Encode and write to `path` (through a temporary file renamed over it, so
    // an interrupted build never leaves half a clip). Returns "" or the error.
    static std::string Save(const AudioClip& clip, const std::string& path);
};
