/*
 * Fills a table of clips by cue, from WAV files or from the synthesiser, and hands it to a
 * composed game's sound manager. Both sources end in a clip made by WavFile. A null entry means
 * the cue has no clip: Loaded leaves it out of its count and GiveClips passes over it.
 */
#include "platform/compose/SoundClips.h"

#include "Scripts/SoundCue.h"
#include "Scripts/SoundManager.h"
#include "Scripts/SoundSynth.h"
#include "platform/audio/WavFile.h"
#include "platform/compose/GameComposition.h"

SoundClips::ClipPtr& SoundClips::operator[](SoundCue cue) {
    static_assert(std::tuple_size_v<decltype(byCue)> == SoundCueCount, "a clip slot per cue");
    return byCue.at(CueIndex(cue));
}
const SoundClips::ClipPtr& SoundClips::operator[](SoundCue cue) const { return byCue.at(CueIndex(cue)); }

std::size_t SoundClips::Loaded() const {
    std::size_t n = 0;
    for (const ClipPtr& clip : byCue) n += clip != nullptr;
    return n;
}

SoundClips SoundClips::LoadFolder(const std::string& folder, std::vector<std::string>* problems) {
    SoundClips clips;
    for (const SoundCueInfo& c : SoundCues) {
        WavFile::ReadResult r = WavFile::Load(folder + "/" + std::string(c.file));
        if (!r && problems) problems->push_back(r.error + " (that sound stays silent)");
        clips[c.cue] = r.clip;
    }
    return clips;
}

void SoundClips::Synthesise(std::size_t index) {
    // An index past the table is ignored here, whereas At throws.
    if (index >= SoundCues.size()) return;
    const SoundCueInfo& c = SoundCues[index];
    const std::vector<std::uint8_t> file = WavFile::Encode(SoundSynth::Clip(c.cue));
    byCue[index] = WavFile::Read(file, std::string(c.name)).clip;
}

void GiveClips(const ComposedGame& game, const SoundClips& clips) {
    SoundManager* sound = game.sound.Get();
    if (sound == nullptr) return;
    // Null entries are skipped, so a clip the manager already holds for that cue is not cleared.
    for (const SoundCueInfo& c : SoundCues)
        if (clips[c.cue] != nullptr) sound->ClipFor(c.cue) = clips[c.cue];
}
