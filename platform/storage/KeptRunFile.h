#pragma once
// The bytes of a run kept on the device: which build wrote it, the room and
// coins the title and a new run need without reading further, the game's
// snapshot of the room start (opaque here), the session's record since then,
// and what the game looked like when it was last written (the checks a replay
// must arrive at).
//
//   "mossglade-run\n"  u32 version  u32 body length  body  u32 CRC-32 of body
//
// The body is fields in ByteCoding's little-endian form. Decode is a parser
// of outside input: the file is capped at MaxBytes, every length is checked
// against what is left, and the CRC tells a torn or damaged file from a good
// one; it never throws, crashes or reads out of bounds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct KeptRunChecks {
    float heroHp = 0.0f;
    std::int32_t runCoins = 0;
    std::int32_t enemies = 0;
    // FNV-1a over the bits of the hero's place and hit points and every living
    // enemy's place and hit points: a replay that arrives elsewhere differs.
    std::uint32_t world = 0;
    bool operator==(const KeptRunChecks&) const = default;
};

struct KeptRun {
    static constexpr std::string_view Magic = "mossglade-run\n";
    static constexpr std::uint32_t Version = 1;
    static constexpr std::size_t MaxBytes = 8u << 20;
    static constexpr std::size_t MaxSnapshotBytes = 64u << 10;
    static constexpr std::size_t MaxBuildBytes = 200;

    std::string build;
    std::int32_t room = 0;  // 1..; the title's "Continue — Room N"
    std::vector<std::uint8_t> snapshot;
    std::vector<std::uint8_t> recording;
    KeptRunChecks checks;   // at the end of the recording

    enum class Problem {
        None,
        Foreign,   // not a kept run at all
        Newer,     // a kept run of a newer version of the game
        TooLarge,  // over MaxBytes: refused unread
        Damaged,   // torn, cut short or changed
    };

    std::vector<std::uint8_t> Encode() const;
    // The run, or nothing with `problem` (and `why`, one short line) set.
    static std::optional<KeptRun> Decode(std::span<const std::uint8_t> bytes, Problem* problem = nullptr,
                                         std::string* why = nullptr);
    // Why Continue is not offered, in words for the title.
    static std::string_view Explain(Problem problem);
};
