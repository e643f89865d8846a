#pragma once
// The game's sound clips, one per cue, wherever they come from: the clip files
// the build writes (the desktop), or the synthesiser itself (the web page makes
// them after its first frame). ComposeGame hands them to the sound manager;
// GiveClips hands over clips made later.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class AudioClip;
struct ComposedGame;

// The seven cues and their files are listed once, in Scripts/SoundCue.h.
enum class SoundCue;

// A clip for each cue; an absent clip leaves its cue silent.
struct SoundClips {
    using ClipPtr = std::shared_ptr<const AudioClip>;
    ClipPtr& operator[](SoundCue cue);
    const ClipPtr& operator[](SoundCue cue) const;

    // Every cue's file ("shoot.wav", ...) from a folder. A missing or damaged
    // file leaves that cue silent and adds a message naming it to `problems`.
    static SoundClips LoadFolder(const std::string& folder, std::vector<std::string>* problems = nullptr);

    // Makes the clip of the cue at `index` (in the cue table's order, below
    // Count()) with the game's synthesiser instead of reading a file: the
    // samples go through the clip files' 16-bit format, so they are exactly
    // what LoadFolder reads from the files tools/make_sounds writes.
    void Synthesise(std::size_t index);

    // The clip of the cue at `index` in the cue table's order (below Count()).
    const ClipPtr& At(std::size_t index) const { return byCue.at(index); }

    // How many cues have a clip, of how many there are (for start-up reports).
    std::size_t Loaded() const;
    std::size_t Count() const { return byCue.size(); }

private:
    std::array<ClipPtr, 7> byCue;  // in the cue table's order
};

// Hands the game's sound manager a clip for every cue `clips` has (clips made
// after the scene was composed, such as the web page's).
void GiveClips(const ComposedGame& game, const SoundClips& clips);
