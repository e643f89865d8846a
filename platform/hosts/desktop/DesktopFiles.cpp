#include "platform/hosts/desktop/DesktopFiles.h"

#include <SDL.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/hosts/desktop/DataPaths.h"
#include "platform/storage/UnkeptPreferences.h"
#include "platform/text/FontLibrary.h"
#include "platform/core/Terminal.h"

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

std::shared_ptr<FontLibrary> LoadFonts(const std::string& fontDir) {
    return fontDir.empty() ? FontLibrary::FromSystem(std::cerr) : FontLibrary::FromFolders({fontDir}, std::cerr);
}

std::filesystem::path SoundsFolder(const DesktopOptions& options) {
    if (!options.soundsDir.empty()) return options.soundsDir;
    DataPaths::Found data = DataPaths::Find(BaseFolder(), options.assetsDir, SDL_getenv(DataPaths::EnvironmentVariable));
    if (!data.found) {
        std::string tried;
        for (const std::filesystem::path& p : data.tried) tried += " " + p.string();
        Terminal::Say("no game data found in" + tried + " (--assets-dir or " + DataPaths::EnvironmentVariable +
                      " names another folder)");
    }
    return data.folder / "sounds";
}

SoundClips LoadClips(const std::filesystem::path& folder, bool stats) {
    std::vector<std::string> problems;
    SoundClips clips = SoundClips::LoadFolder(folder.string(), &problems);
    for (const std::string& problem : problems) Terminal::Say(problem);
    if (stats) std::printf("sound clips: %zu of %zu loaded from %s\n", clips.Loaded(), clips.Count(), folder.string().c_str());
    return clips;
}

std::filesystem::path DataFolder(const DesktopOptions& options) {
    std::filesystem::path folder;
    if (!options.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        if (ec) {
            Terminal::Say("cannot make the folder " + options.dataDir + " for saved progress (" + ec.message() +
                          "); this session's progress will not be kept");
            return {};
        }
        folder = options.dataDir;
    } else if (char* pref = SDL_GetPrefPath("", "mossglade")) {
        folder = pref;
        SDL_free(pref);
    }
    if (folder.empty())
        Terminal::Say(std::string("no folder for saved progress (") + SDL_GetError() +
                      "); this session's progress will not be kept");
    return folder;
}

std::unique_ptr<PreferencesStore> OpenProgress(const std::filesystem::path& folder) {
    // Nowhere to keep it: the title and the end panel say so like any failed save.
    if (folder.empty()) return std::make_unique<UnkeptPreferences>();
    // Every message of the store (what reading found, a failed save) goes to the log.
    return std::make_unique<FilePreferences>(folder / PreferencesFileName,
                                             [](const std::string& m) { Terminal::Say(m); });
}

}  // namespace DesktopFiles
