#pragma once
// The game's seven sound cues, named once.
//
// Each cue has a name (the clip's name, which the simulator's trace and the
// recording output report) and the file its clip is stored in, beside the
// others in the sound folder. The composition loads the files, the sound
// manager keeps one clip slot per cue, tools/make_sounds synthesises one file
// per cue, and the build reads the file names from this table
// (cmake/SoundClips.cmake), so a cue is added or renamed here and nowhere
// else. Keep the enum on one line and one entry per line, in the order of the
// enum: the build reads them so, and stops when the two disagree.

#include <array>
#include <cstddef>
#include <string_view>

enum class SoundCue { Shoot, Hit, EnemyDown, Hurt, Draft, Win, Lose };

struct SoundCueInfo {
    SoundCue cue;
    std::string_view name;
    std::string_view file;
};

inline constexpr std::array<SoundCueInfo, 7> SoundCues{{
    {SoundCue::Shoot, "shoot", "shoot.wav"},
    {SoundCue::Hit, "hit", "hit.wav"},
    {SoundCue::EnemyDown, "enemy_down", "enemy_down.wav"},
    {SoundCue::Hurt, "hurt", "hurt.wav"},
    {SoundCue::Draft, "draft", "draft.wav"},
    {SoundCue::Win, "win", "win.wav"},
    {SoundCue::Lose, "lose", "lose.wav"},
}};

inline constexpr std::size_t SoundCueCount = SoundCues.size();

// The cue's position in the table (and in any array indexed by cue).
constexpr std::size_t CueIndex(SoundCue cue) { return static_cast<std::size_t>(cue); }

constexpr const SoundCueInfo& Describe(SoundCue cue) { return SoundCues[CueIndex(cue)]; }

// The table is in enum order, so Describe is a plain index.
static_assert([] {
    for (std::size_t i = 0; i < SoundCues.size(); ++i)
        if (CueIndex(SoundCues[i].cue) != i) return false;
    return true;
}());
static_assert(CueIndex(SoundCue::Lose) + 1 == SoundCueCount, "one table entry per cue");
