/*
 * Settles on one folder to read game data from and records what was considered on the way. A
 * folder named explicitly wins at once, with no look at the disk; otherwise the candidates are
 * probed in order until one holds `sounds`.
 */
#include "platform/hosts/desktop/DataPaths.h"

#include <system_error>

#ifndef MOSSGLADE_DATA_FROM_BIN
#define MOSSGLADE_DATA_FROM_BIN "../share/mossglade"
#endif

const char* DataPaths::InstalledRelative() { return MOSSGLADE_DATA_FROM_BIN; }

DataPaths::Found DataPaths::Find(const std::filesystem::path& programFolder, const std::string& override,
                                 const char* environment) {
    Found result;
    // Null is tested before the conversion because std::string cannot be built from it.
    std::string given = !override.empty() ? override : environment != nullptr ? std::string(environment) : std::string();
    if (!given.empty()) {
        result.folder = given;
        result.found = true;
        result.tried.push_back(result.folder);
        return result;
    }
    const std::filesystem::path candidates[] = {
        programFolder / "assets",
        (programFolder / InstalledRelative()).lexically_normal(),
    };
    for (const std::filesystem::path& c : candidates) {
        result.tried.push_back(c);
        // The error_code overload makes an unreadable path count as no match instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_directory(c / "sounds", ec)) {
            result.folder = c;
            result.found = true;
            return result;
        }
    }
    // Nothing found: the installed place, which is where a player's copy
    // should have it; the loader's messages name the missing clips there.
    result.folder = candidates[1];
    return result;
}
