// make_sounds <folder>: synthesises the game's seven sound cues (Scripts/SoundSynth)
// and writes them as 16-bit mono WAV files into <folder>, creating it if needed,
// one file per cue under the name the cue table gives it (Scripts/SoundCue.h:
// shoot.wav, hit.wav, ...). The bytes are the same on every run, so the build
// can regenerate the clips at will and they never drift.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Scripts/SoundCue.h"
#include "Scripts/SoundSynth.h"
#include "platform/audio/WavFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "make_sounds: cannot create %s: %s\n", folder.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    for (const SoundCueInfo& cue : SoundCues) {
        const AudioClip clip = SoundSynth::Clip(cue.cue);
        const std::string path = (folder / std::string(cue.file)).string();
        const std::string error = WavFile::Save(clip, path);
        if (!error.empty()) {
            std::fprintf(stderr, "make_sounds: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
