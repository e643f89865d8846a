#pragma once
// The persistent store of integers under string keys: read with a default,
// write, delete, save. The game reads and writes it only through MetaSave.
//
// Preferences::Current() is the store of this process: an in-memory store until
// a host installs its own (the desktop's file, the web page's localStorage).
//
// Keys are 1..200 bytes of printable ASCII without spaces or '='; a write under
// any other key is refused (returns false) so the file format can never be
// broken by a key. Values are 32-bit signed integers.
//
// Two copies of the game (two windows, two browser tabs) may share one store.
// A store that keeps its entries outside the process saves by merging: it
// re-reads what is stored, and for every key this copy changed since it last
// read or saved writes the value its Merge rule gives; keys this copy never
// changed keep whatever is stored. Nothing one copy banked is lost to another.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/SafeFile.h"

using PreferenceEntries = std::map<std::string, int, std::less<>>;

// Why progress is not being kept, in words for the player.
struct PreferencesTrouble {
    enum class Kind {
        None,
        CannotRead,   // the stored progress exists but cannot be read: it is left alone, saving is off
        NewerFormat,  // written by a newer version of the game: read what is understood, saving is off
        SaveFailed,   // the last save failed; `reason` says why ("disk full"); clears when one succeeds
    };
    Kind kind = Kind::None;
    std::string reason;
};

class PreferencesStore {
public:
    // How a save combines this copy's value of a key with the stored one.
    enum class Merge {
        Latest,  // this copy's value (a setting as the player last set it here)
        Max,     // the larger (a record)
        Sum,     // the stored value plus what this copy added since it last read or saved (a counter; saturates)
    };

    virtual ~PreferencesStore() = default;
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual bool SetInt(std::string_view key, int value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    // Make what was written survive a restart. Returns false if it could not;
    // Trouble() then says why.
    virtual bool Save() = 0;

    // Declares how `key` merges on save (Latest when never declared). A store
    // that lives only in this process has nothing to merge with and ignores it.
    virtual void SetMerge(std::string_view key, Merge rule) {
        (void)key;
        (void)rule;
    }
    virtual PreferencesTrouble Trouble() const { return {}; }

    static bool IsValidKey(std::string_view key);
};

// Entries kept in a map; Save() only counts (tests assert when the game saves).
class MemoryPreferences : public PreferencesStore {
public:
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    bool HasKey(std::string_view key) const override;
    bool SetInt(std::string_view key, int value) override;
    void DeleteKey(std::string_view key) override;
    bool Save() override;

    int SaveCount() const { return saveCount; }
    int WriteCount() const { return writeCount; }
    const PreferenceEntries& Entries() const { return entries; }
    void ClearAll() { entries.clear(); }

protected:
    PreferenceEntries entries;

private:
    int saveCount = 0;
    int writeCount = 0;
};

// The bookkeeping of a store kept outside the process: what was stored when
// this copy last read or saved (`base`), which keys it changed since, and the
// merge rule of each key.
class SharedPreferences : public MemoryPreferences {
public:
    bool SetInt(std::string_view key, int value) override;
    void DeleteKey(std::string_view key) override;
    void SetMerge(std::string_view key, Merge rule) override;

    // What a save would write over `stored`: stored values, with every key this
    // copy changed merged by its rule.
    PreferenceEntries MergedOnto(const PreferenceEntries& stored) const;
    // Takes in what another copy stored, keeping this copy's unsaved changes
    // pending (they merge again at the next save).
    void Absorb(const PreferenceEntries& stored);
    // `written` is now what is stored: nothing is pending any more.
    void Synced(const PreferenceEntries& written);
    bool HasPendingChanges() const { return !changed.empty(); }

protected:
    PreferenceEntries base;
    std::set<std::string, std::less<>> changed;
    std::map<std::string, Merge, std::less<>> rules;
};

// What reading the text of a stored file found.
struct PreferencesText {
    enum class Form {
        Clean,    // exactly what Save writes
        Mended,   // odd but readable: line ends, a BOM, spaces, blank lines, NULs, bad lines dropped
        Damaged,  // not empty, and nothing in it is usable
        Newer,    // a newer version's header; the lines this version understands were read
    };
    Form form = Form::Clean;
    PreferenceEntries entries;
    int badLines = 0;
    int version = 1;
};

// What the preferences file is read and written with; tests replace parts of
// it to make faults (a file root could still read, a full disk) happen anywhere.
struct PreferencesFileIo {
    std::function<FileRead(const std::filesystem::path&, std::size_t)> read = ReadRegularFile;
    // As ::write: bytes written, or -1 with errno set. Unset: ::write.
    std::function<long(int fd, const char* data, std::size_t size)> write;
};

// A small text file:
//   mossglade-prefs 1
//   <key>=<value>
//
// Reading accepts what editors and crashes leave (CRLF, a UTF-8 BOM, a missing
// final newline, blank lines, spaces around keys and values, trailing NUL
// bytes) and keeps every good line, dropping only bad ones (a value outside 32
// bits is a bad line). The file is opened without blocking and must be a
// regular file of at most MaxFileBytes.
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

    // Read file contents. Exposed for tests and fuzzing.
    static PreferencesText Read(std::string_view text);
    // True when `text` gives usable entries (a clean or mended file); fills `out`.
    static bool Parse(std::string_view text, PreferenceEntries& out);
    static std::string Serialize(const PreferenceEntries& entries);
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

namespace Preferences {
PreferencesStore& Current();
// Install the process's store (not owned; must outlive its use). nullptr
// returns to the built-in in-memory store.
void SetCurrent(PreferencesStore* store);
}  // namespace Preferences
