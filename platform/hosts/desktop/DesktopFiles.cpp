#include "platform/hosts/desktop/DesktopFiles.h"

#include <SDL.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/text/FontLibrary.h"

namespace DesktopFiles {

namespace {

std::filesystem::path BaseFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) return std::filesystem::current_path();
    std::filesystem::path p(base);
    SDL_free(base);
    return p;
}

}  // namespace

std::shared_ptr<FontLibrary> LoadFonts(const DesktopOptions& options) {
    return options.fontDir.empty() ? FontLibrary::FromSystem(std::cerr)
                                   : FontLibrary::FromFolders({options.fontDir}, std::cerr);
}

SoundClips LoadClips(const DesktopOptions& options) {
    std::filesystem::path folder =
        options.soundsDir.empty() ? BaseFolder() / "assets" / "sounds" : std::filesystem::path(options.soundsDir);
    std::vector<std::string> problems;
    SoundClips clips = SoundClips::LoadFolder(folder.string(), &problems);
    for (const std::string& problem : problems) std::cerr << "mossglade: " << problem << "\n";
    return clips;
}

std::filesystem::path DataFolder(const DesktopOptions& options) {
    std::filesystem::path folder;
    if (!options.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        folder = options.dataDir;
    } else if (char* pref = SDL_GetPrefPath("", "mossglade")) {
        folder = pref;
        SDL_free(pref);
    }
    if (folder.empty())
        std::cerr << "mossglade: no folder for saved progress (" << SDL_GetError()
                  << "); this session's progress will not be kept\n";
    return folder;
}

std::unique_ptr<FilePreferences> OpenProgress(const std::filesystem::path& folder) {
    if (folder.empty()) return nullptr;
    auto preferences = std::make_unique<FilePreferences>(folder / PreferencesFileName);
    if (!preferences->LastMessage().empty()) std::cerr << "mossglade: " << preferences->LastMessage() << "\n";
    return preferences;
}

}  // namespace DesktopFiles
