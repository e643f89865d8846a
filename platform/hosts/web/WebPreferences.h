#pragma once
// The preferences store of the web page: the same entries and text format as
// the desktop's file, kept as one localStorage item (read synchronously at
// start, so the title shows the record on its first frame) and one IndexedDB
// record written in a transaction with strict durability (Chromium commits
// localStorage lazily: a browser killed a few seconds after a save would lose
// it).
//
// Two tabs share both. A save first merges into the localStorage item in one
// synchronous turn (so a full quota or blocked storage is known at once), then
// merges the same changes into the IndexedDB record inside one read-write
// transaction, under a Web Lock (navigator.locks, where the browser has it)
// so the tabs' saves run one at a time. localStorage is cached per process, so
// two tabs saving in the same instant can each miss the other's item; the
// IndexedDB record cannot (its transactions see every committed one), so
// after its merge the record's counters and records are put back into the
// item. Another tab's save reaches this one through the `storage` event: the
// entries are read again (this tab's unsaved changes stay pending) and
// OnExternalChange runs, so the title's record line can be refreshed. At start
// the IndexedDB record arrives a moment after the localStorage item; the two
// are merged (counters and records the larger, settings from the later save).
//
// Each save has a serial (a counter and this tab's random id, stored beside
// the item and in the record) so the later of two copies is known and two
// tabs never write the same one. Storage the browser refuses (private
// browsing, a sandboxed frame, blocked cookies) reads as empty and fails
// saves, which the game shows; IndexedDB blocked from the start is silently
// done without. A connection the browser closes (site data cleared, a version
// change) is opened again; a durable copy that cannot be written once it
// worked is said once. An item too large to be ours or from another version
// is never written over (saving is off); an item that needed mending is
// copied to "mossglade-prefs.corrupt-N" (the last ten kept) before anything
// replaces it, and if it cannot be copied (a full quota) it is not replaced.

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // True while saves wait to be merged into the IndexedDB record.
    bool DurableCopyPending() const { return !durableQueue.empty() || durableInFlight; }
    const std::string& LastMessage() const { return lastMessage; }

    // Runs when another tab's save, or the IndexedDB record read at start,
    // changed what this tab shows.
    std::function<void()> OnExternalChange;

    // Called from the page's JavaScript.
    void StorageChanged();
    void DurableCopyLoaded(const char* text, const char* serial, bool found);
    // Inside the IndexedDB transaction: the record as stored now; returns the
    // text to put back.
    const char* MergeIntoDurable(const char* text, const char* serial, bool found);
    // The transaction that put it committed (or failed, or no database could be opened).
    void DurableCopyWritten(bool ok, bool unavailable);
    // The browser closed the connection (site data cleared, a version change).
    void DurableCopyClosed();

    // A save's serial: later saves have larger counters; the tab id keeps two
    // tabs' saves apart when their counters meet.
    struct Serial {
        double counter = 0;
        std::string tab;
        bool operator<(const Serial& other) const {
            return counter != other.counter ? counter < other.counter : tab < other.tab;
        }
        std::string Text() const;
        static Serial Parse(const std::string& text);
    };

private:
    struct Stored {
        bool refused = false;
        bool tooLarge = false;
        bool present = false;
        std::string text;
        Serial serial;
    };
    // One key a save changed: this copy's value (none: deleted) and what it
    // was when last read, so the same change merges onto any stored copy.
    struct Change {
        std::string key;
        std::optional<int> mine;
        std::optional<int> base;
    };
    static Stored ReadItem();
    std::vector<Change> PendingChanges() const;
    PreferenceEntries Apply(PreferenceEntries onto, const std::vector<Change>& changes) const;
    Serial NextSerial(const Serial& after);
    void WriteItem(const PreferenceEntries& entries, const Serial& serial);
    void FlushDurable();
    void Load();
    void Fail(const std::string& reason, const std::string& message);
    void TurnSavingOff(PreferencesTrouble::Kind kind, const std::string& message);

    bool storageAvailable = true;
    bool durableRead = false;
    bool savingOff = false;
    bool durableInFlight = false;
    bool durableWorked = false;     // a record was read or written this session
    bool durableFailureSaid = false;
    bool retryAfterClose = false;
    PreferenceEntries durable;  // the IndexedDB record as last read or written
    Serial durableSerial;
    Serial lastSerial;
    std::string tabId;
    std::vector<std::vector<Change>> durableQueue;  // saves not yet merged into the record
    std::vector<std::vector<Change>> inFlight;      // the ones the open transaction merges
    std::string mergedText;                         // what MergeIntoDurable hands back
    std::string lastMessage;
    PreferencesTrouble trouble;
};
