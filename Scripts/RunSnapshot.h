#pragma once
// A run at the start of a room, kept so that it can be put back exactly: the
// room, the run's coins and cleared rooms, the hero (where he stands, his
// timers, his stats, his health and the power-ups in the order he took them),
// his companions (the petals' turn, the second sprout's place and timers),
// the room manager's clear check and the wave's first wait, every random
// source's state, the game clock, the order in which the run's lasting
// objects (the shot pool's entries, the second sprout) were made, and the two
// settings that move what a press hits (text size, stick length).
//
// Capture() reads it between two steps, only at a room start (a run in play,
// no enemy yet, the wave still waiting to come in). Restore() puts it into a
// scene on the title screen, between two steps: from there the same input
// gives the same run, frame for frame, as it gave the original. A snapshot of
// another build still restores the room start (the power-ups are taken again
// by this build's rules), though not necessarily frame for frame.
//
// Decode is a parser of outside input: every field is checked, never trusted.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"

class Scene;

class RunSnapshot {
public:
    static constexpr std::uint32_t Version = 1;
    static constexpr std::size_t MaxPowerUps = 256;
    static constexpr std::size_t MaxLastingObjects = 4096;

    // What a lasting object of the run is, in the order the run made them.
    enum class Lasting : std::uint8_t { Shot = 1, Sprout = 2 };

    std::int32_t room = 0;
    std::int32_t runCoins = 0;
    std::int32_t roomsCleared = 0;
    bool paused = false;
    bool pausedAway = false;

    double clockTime = 0.0;
    std::uint64_t clockFrames = 0;
    Rng::State random;
    std::uint64_t rngDefaults = 0;

    Vec3 heroPos{};
    Vec2 heroFacing{0.0f, 1.0f};
    float heroFireTimer = 0.0f;
    float heroWalkBob = 0.0f;
    bool heroMoving = false;
    bool heroFlipX = false;
    Vec3 heroScale{1.0f, 1.0f, 1.0f};
    float maxHp = 0.0f;
    float currentHp = 0.0f;
    float flashTimer = 0.0f;
    std::vector<std::string> powerUps;
    // The stat block as the power-ups left it: a restore that takes them
    // again must arrive here, or this build's power-ups are not the kept ones.
    std::vector<float> stats;

    float petalAngle = 0.0f;
    bool sprout = false;
    Vec3 sproutPos{};
    float sproutFireTimer = 0.0f;
    float sproutBobPhase = 0.0f;

    float clearCheckTimer = 0.0f;
    double waveWaitLeft = 0.0;
    std::vector<Lasting> lasting;
    Vec3 cameraPos{};

    bool largeText = false;
    bool longStick = false;

    // The run in `scene` at a room start; nothing anywhere else.
    static std::optional<RunSnapshot> Capture(const Scene& scene);
    // Puts the run back into `scene` (composed, on the title screen, between
    // two steps). False, with `why`, when it cannot (no game in the scene).
    // `exact` is set when this build took the power-ups to the kept stats.
    bool Restore(Scene& scene, bool* exact = nullptr, std::string* why = nullptr) const;

    std::vector<std::uint8_t> Encode() const;
    static std::optional<RunSnapshot> Decode(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

    // The stat block's values in a fixed order (the `stats` above).
    static std::vector<float> StatsNow();
};
