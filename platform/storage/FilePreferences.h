#pragma once
// The desktop's preferences store: one file, saved so that nothing is ever
// lost to a crash, a power cut or a second copy of the game.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/storage/PreferencesText.h"
#include "platform/storage/SafeFile.h"
#include "platform/storage/SharedPreferences.h"

// What the preferences file is read and written with; tests replace parts of
// it to make faults (a file root could still read, a full disk) happen anywhere.
struct PreferencesFileIo {
    std::function<FileRead(const std::filesystem::path&, std::size_t)> read = ReadRegularFile;
    // As ::write: bytes written, or -1 with errno set. Unset: ::write.
    std::function<long(int fd, const char* data, std::size_t size)> write;
};

// The preferences as a small text file (PreferencesText). The file is opened
// without blocking and must be a regular file of at most MaxFileBytes.
//
// A file that exists but cannot be read (permissions, a directory or FIFO in
// its place, too large, a newer format) is never written over: saving is off
// for the session and Trouble() says why. A file that needed mending is copied
// to "<file>.corrupt-N" (the next free number, never overwriting one; the last
// ten are kept) before the first save replaces it.
//
// Save() holds an advisory lock (flock on "<file>.lock") around
// re-read, merge and write; it writes a fresh temporary file (created
// exclusively under a unique name, never following a link), flushes it to disk
// and renames it over the file, so a crash or power loss mid-save leaves the
// old or the new file, never a torn one. A symlinked file is written through
// to its target. LastMessage() says what happened, in words for the log.
class FilePreferences : public SharedPreferences {
public:
    static constexpr std::size_t MaxFileBytes = 1 << 20;
    static constexpr int KeptBackups = 10;

    using Io = PreferencesFileIo;
    using Reporter = std::function<void(const std::string&)>;

    // Reads the file now. `report` (if set) is given every message for the log.
    explicit FilePreferences(std::filesystem::path file, Reporter report = {}, Io io = Io());

    bool Save() override;
    PreferencesTrouble Trouble() const override { return trouble; }
    // Re-read the file, keeping this copy's unsaved changes pending.
    void Reload();

    const std::filesystem::path& Path() const { return path; }
    const std::string& LastMessage() const { return lastMessage; }
    bool SavingOff() const { return savingOff; }

    // "disk full", "the folder is read-only", ...: an errno in words for the player.
    static std::string ReasonFor(int err);

private:
    // What reading the file found; false when it must not be written over.
    // What needed mending is told at load only (a save then says what it kept).
    bool ReadStored(PreferenceEntries& stored, std::string& raw, bool& needsBackup, bool atLoad);
    bool KeepBackup(const std::string& raw);
    bool WriteThrough(const std::string& text, int& err);
    void TurnSavingOff(PreferencesTrouble::Kind kind, const std::string& message);
    void Fail(const std::string& reason, const std::string& message);
    void Report(const std::string& message);

    std::filesystem::path path;
    Reporter report;
    Io io;
    std::string lastMessage;
    PreferencesTrouble trouble;
    bool savingOff = false;
};

