#pragma once
// The preferences store of the web page: the same entries and text format as
// the desktop's file, kept as one localStorage item (read synchronously at
// start, so the title shows the record on its first frame) and, after every
// save, as one IndexedDB record written in a transaction with strict
// durability (Chromium commits localStorage lazily: a browser killed a few
// seconds after a save would lose it).
//
// Two tabs share both. A save is a merge done in one synchronous turn: it
// re-reads the item, merges this tab's changes by their rules (coins add, the
// best room is the larger, settings as this tab set them) and writes the
// result. Another tab's save reaches this one through the `storage` event:
// the entries are read again (this tab's unsaved changes stay pending) and
// OnExternalChange runs, so the title's record line can be refreshed. At
// start the IndexedDB record arrives a moment after the localStorage item; the
// two are merged (counters and records the larger, settings from the later
// save) and the result put back in localStorage.
//
// Each save has a serial number (stored beside the item and in the record) so
// the later of two copies is known. Storage the browser refuses (private
// browsing, a sandboxed frame, blocked cookies) reads as empty and fails saves,
// which the game shows; blocked IndexedDB alone is silently done without. An
// item too large to be ours or from a newer version is never written over
// (saving is off); an item that needed mending is copied to
// "mossglade-prefs.corrupt-N" (the last ten kept) before a save replaces it,
// and if it cannot be copied (a full quota) it is not replaced.

#include <functional>
#include <string>

#include "platform/storage/PreferencesText.h"
#include "platform/storage/SharedPreferences.h"

class WebPreferences final : public SharedPreferences {
public:
    static constexpr const char* StorageKey = "mossglade-prefs";
    static constexpr const char* SerialKey = "mossglade-prefs.serial";
    static constexpr const char* BackupPrefix = "mossglade-prefs.corrupt-";
    static constexpr int KeptBackups = 10;
    // Anything larger than this under our key is not ours to parse.
    static constexpr int MaxStoredBytes = 1 << 16;

    WebPreferences();
    ~WebPreferences() override;

    bool Save() override;
    PreferencesTrouble Trouble() const override { return trouble; }

    // False when the last read or write was refused by the browser.
    bool StorageAvailable() const { return storageAvailable; }
    // True once the IndexedDB record has been read and merged (or found
    // missing or blocked).
    bool DurableCopyRead() const { return durableRead; }
    const std::string& LastMessage() const { return lastMessage; }

    // Runs when another tab's save, or the IndexedDB record read at start,
    // changed what this tab shows.
    std::function<void()> OnExternalChange;

    // Called from the page's JavaScript.
    void StorageChanged();
    void DurableCopyLoaded(const char* text, double serial, bool found);

private:
    struct Stored {
        bool refused = false;
        bool tooLarge = false;
        bool present = false;
        std::string text;
        double serial = 0;
    };
    static Stored ReadItem();
    void Load();
    void Fail(const std::string& reason, const std::string& message);
    void TurnSavingOff(PreferencesTrouble::Kind kind, const std::string& message);

    bool storageAvailable = true;
    bool durableRead = false;
    bool savingOff = false;
    PreferenceEntries durable;  // the IndexedDB record as last read or written
    double durableSerial = 0;
    double lastSerial = 0;
    std::string lastMessage;
    PreferencesTrouble trouble;
};
