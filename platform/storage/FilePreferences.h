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

// The system calls a save makes, by name, so tests can fail any one of them.
enum class FileCall { Open, Read, Write, Fsync, Rename, Lock };

// What the preferences file is read and written with; tests replace parts of
// it to make faults (a file root could still read, a full disk) happen anywhere.
struct PreferencesFileIo {
    std::function<FileRead(const std::filesystem::path&, std::size_t)> read = ReadRegularFile;
    // As ::write: bytes written, or -1 with errno set. Unset: ::write.
    std::function<long(int fd, const char* data, std::size_t size)> write;
    // An errno to fail this call with, or 0 to make it. Unset: no faults.
    std::function<int(FileCall)> fault;
};

// The preferences as a small text file (PreferencesText). The file is opened
// without blocking and must be a regular file of at most MaxFileBytes.
//
// A file that exists but cannot be read (permissions, a directory or FIFO in
// its place, too large, another version's format) is never written over:
// Trouble() says why, and each later save reads it again, saving (merged) once
// it can be read. A file that held progress when this copy read it and is
// found damaged or empty at a save is saved from what this copy last read. A
// file that needed mending is copied to "<file>.corrupt-N" (the next free
// number within bounds, never overwriting one; the last ten are kept) before
// the first save replaces it.
//
// Save() holds an advisory lock (flock on "<target>.lock", beside the file a
// symlink resolves to) around re-read, merge and write. The lock is only tried
// for a few milliseconds: a lock another copy holds, or one that cannot be
// taken at all, fails the save with a notice, keeps the changes and tries
// again at the next save or RetryFailedSave. The save writes a fresh temporary
// file (created exclusively under a unique name, never following a link),
// flushes it to disk and renames it over the file, so a crash or power loss
// mid-save leaves the old or the new file, never a torn one. A symlinked file
// is written through to its target. LastMessage() says what happened, in
// words for the log.
class FilePreferences : public SharedPreferences {
public:
    static constexpr std::size_t MaxFileBytes = 1 << 20;
    static constexpr int KeptBackups = 10;
    // Backup numbers stay below this; past it the kept copies are numbered
    // afresh from 1, oldest first.
    static constexpr long long MaxBackupNumber = 999'999'999;

    using Io = PreferencesFileIo;
    using Reporter = std::function<void(const std::string&)>;

    // Reads the file now. `report` (if set) is given every message for the log.
    explicit FilePreferences(std::filesystem::path file, Reporter report = {}, Io io = Io());

    bool Save() override;
    PreferencesTrouble Trouble() const override { return trouble; }
    void RetryFailedSave(bool leaving) override;
    // Re-read the file, keeping this copy's unsaved changes pending.
    void Reload();

    const std::filesystem::path& Path() const { return path; }
    const std::string& LastMessage() const { return lastMessage; }
    // True while the stored file cannot be written over (unreadable, another
    // version's); each save looks again.
    bool SavingOff() const { return savingOff; }
    // How long a save tries a lock another copy holds before it gives up for
    // now (leaving: when the game quits).
    static constexpr int LockTryMs = 8;
    static constexpr int LeavingLockTryMs = 1000;
    // How often RetryFailedSave tries again.
    static constexpr int RetryEveryMs = 250;

    // "disk full", "the folder is read-only", ...: an errno in words for the player.
    static std::string ReasonFor(int err);

private:
    enum class Stored { Ok, Refused };
    // What reading the file found; Refused when it must not be written over.
    // What needed mending is told at load only (a save then says what it kept).
    Stored ReadStored(PreferenceEntries& stored, std::string& raw, bool& needsBackup, bool atLoad);
    FileRead ReadFile();
    bool SaveWithin(int lockMs);
    bool KeepBackup(const std::string& raw);
    bool WriteThrough(const std::string& text, int& err);
    int Fault(FileCall call) const { return io.fault ? io.fault(call) : 0; }
    void CannotWriteOver(PreferencesTrouble::Kind kind, const std::string& message);
    void Fail(const std::string& reason, const std::string& message);
    void Report(const std::string& message);

    std::filesystem::path path;
    Reporter report;
    Io io;
    std::string lastMessage;
    PreferencesTrouble trouble;
    bool savingOff = false;
    bool readProgress = false;   // the file held entries when this copy last read or saved it
    long long lastTryMs = 0;     // when RetryFailedSave last tried (steady clock)
};
