#pragma once
// Where the desktop game finds the files it reads (its sound clips, in a
// `sounds` folder): the data folder.
//
// Looked for in this order, the first that holds a `sounds` folder winning:
//   1. the folder given with --assets-dir, else in MOSSGLADE_ASSETS_DIR (taken
//      as given, even without clips in it: the clip loader then names what is
//      missing);
//   2. `assets` beside the program: the build folder (build/mossglade reads
//      build/assets/sounds);
//   3. the installed layout, `InstalledRelative` from the program's folder
//      (bin/mossglade reads share/mossglade/sounds, so the installed tree can
//      move as a whole, e.g. into a scratch DESTDIR or /opt).
// Nothing here touches SDL: the host passes SDL_GetBasePath() in.

#include <filesystem>
#include <string>
#include <vector>

struct DataPaths {
    struct Found {
        std::filesystem::path folder;              // where to read from (the best guess when !found)
        bool found = false;                        // a candidate holds a `sounds` folder, or was given
        std::vector<std::filesystem::path> tried;  // every folder looked at, in order
    };

    // The data folder relative to the program's folder when installed; the
    // build sets it from its install directories (default ../share/mossglade).
    static const char* InstalledRelative();
    static constexpr const char* EnvironmentVariable = "MOSSGLADE_ASSETS_DIR";

    // override: --assets-dir (empty: none); environment: the variable's value
    // (null or empty: none).
    static Found Find(const std::filesystem::path& programFolder, const std::string& override,
                      const char* environment);
};
