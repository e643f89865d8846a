#pragma once
// Where the desktop game finds and keeps its files: the font, the sound clips
// in its data folder, and the saved progress in SDL's preference folder (or
// the folders the command line names). Each problem is said once on stderr and
// never stops the game.

#include <filesystem>
#include <memory>

#include "platform/compose/GameComposition.h"
#include "platform/storage/FilePreferences.h"
#include "platform/hosts/desktop/DesktopOptions.h"

class FontLibrary;

namespace DesktopFiles {

constexpr const char* PreferencesFileName = "progress.prefs";

// The system's DejaVu Sans (or the one in `fontDir`, --font-dir), the
// built-in face when there is none. Calls no SDL.
std::shared_ptr<FontLibrary> LoadFonts(const std::string& fontDir);
// Where the seven clips are: --sounds, or sounds/ in the data folder
// (DataPaths: the build's assets beside the program, the installed
// share/mossglade, or --assets-dir). Says so when there is no data folder.
std::filesystem::path SoundsFolder(const DesktopOptions& options);
// The clips in `folder`; a missing or damaged one silences its cue. With
// `stats`, says how many it loaded and from where. Calls no SDL.
SoundClips LoadClips(const std::filesystem::path& folder, bool stats);
// --data-dir, made if need be, or SDL's preference folder for the game; empty
// when there is neither.
std::filesystem::path DataFolder(const DesktopOptions& options);
// The progress file in `folder`; when the folder is empty, a store that keeps
// progress for this session only and says so.
std::unique_ptr<PreferencesStore> OpenProgress(const std::filesystem::path& folder);

}  // namespace DesktopFiles
