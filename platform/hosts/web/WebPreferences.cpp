#include "platform/hosts/web/WebPreferences.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/storage/MergeRules.h"

// Every storage call is wrapped: merely touching window.localStorage or
// window.indexedDB throws in some browsers when storage is blocked.

// Byte length of the stored UTF-8 text, -1 when absent, -2 when storage is refused.
EM_JS(int, mg_storage_length, (const char* key), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(key));
        return value === null ? -1 : lengthBytesUTF8(value);
    } catch (e) {
        return -2;
    }
});

// Copies the stored text (NUL-terminated) into out; its byte length, or -1.
EM_JS(int, mg_storage_read, (const char* key, char* out, int capacity), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(key));
        if (value === null) return -1;
        return stringToUTF8(value, out, capacity);
    } catch (e) {
        return -1;
    }
});

// 1 written, 0 over the quota, -1 refused.
EM_JS(int, mg_storage_write, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        var quota = e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' ||
                          e.code === 22 || e.code === 1014);
        return quota ? 0 : -1;
    }
});

// Copies `text` to prefix + (the next free number), and keeps only the last
// `keep` of them. Numbers stay below `limit`: past it the kept copies are
// numbered afresh from 1, oldest first. 1 copied, 0 over the quota, -1 refused.
EM_JS(int, mg_storage_backup, (const char* prefixPtr, const char* text, int keep, double limit), {
    try {
        var storage = window.localStorage;
        var prefix = UTF8ToString(prefixPtr);
        var numbers = [];
        for (var i = 0; i < storage.length; i++) {
            var key = storage.key(i);
            if (!key || key.indexOf(prefix) !== 0) continue;
            var rest = key.slice(prefix.length);
            var digits = rest.length > 0;
            for (var d = 0; d < rest.length; d++) digits = digits && rest[d] >= '0' && rest[d] <= '9';
            var n = Number(rest);
            if (digits && n > 0) numbers.push({ n: n, key: key });
        }
        numbers.sort(function(a, b) { return a.n - b.n; });
        if (numbers.length && !(numbers[numbers.length - 1].n < limit)) {
            while (numbers.length > keep - 1) storage.removeItem(numbers.shift().key);
            for (var j = 0; j < numbers.length; j++) {
                var value = storage.getItem(numbers[j].key);
                storage.removeItem(numbers[j].key);
                storage.setItem(prefix + (j + 1), value);
                numbers[j] = { n: j + 1, key: prefix + (j + 1) };
            }
        }
        var next = numbers.length ? numbers[numbers.length - 1].n + 1 : 1;
        storage.setItem(prefix + next, UTF8ToString(text));
        numbers.push({ n: next, key: prefix + next });
        while (numbers.length > keep) storage.removeItem(numbers.shift().key);
        return 1;
    } catch (e) {
        var quota = e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' ||
                          e.code === 22 || e.code === 1014);
        return quota ? 0 : -1;
    }
});

// Another tab's save arrives as a `storage` event on this one.
EM_JS(void, mg_storage_listen, (const char* keyPtr), {
    var key = UTF8ToString(keyPtr);
    try {
        window.addEventListener('storage', function(event) {
            if (event.key !== null && event.key !== key) return;
            try { Module.ccall('mg_prefs_storage_changed', null, [], []); } catch (e) {}
        });
    } catch (e) {
    }
});

// This tab's random id, for serials no other tab writes.
EM_JS(char*, mg_tab_id, (), {
    var id = "";
    try {
        var bytes = new Uint8Array(8);
        window.crypto.getRandomValues(bytes);
        for (var i = 0; i < bytes.length; i++) id += (bytes[i] + 256).toString(16).slice(1);
    } catch (e) {
        id = Math.random().toString(16).slice(2) + Date.now().toString(16);
    }
    var size = lengthBytesUTF8(id) + 1;
    var out = _malloc(size);
    stringToUTF8(id, out, size);
    return out;
});

// The IndexedDB side: one record { text, serial } under "progress" in the
// object store "prefs" of the database "mossglade". Module.mgDurableDb()
// gives the open connection (or null: private mode, blocked, no IndexedDB),
// opening it again after the browser closed it (site data cleared) or another
// page asked for a new version.
EM_JS(void, mg_durable_open, (), {
    if (Module.mgDurableDb) return;
    var opened = null;
    Module.mgDurableDrop = function(db) {
        if (opened && db && opened.db === db) opened = null;
        try { if (db) db.close(); } catch (e) {}
    };
    Module.mgDurableDb = function() {
        if (opened) return opened.promise;
        var entry = {};
        entry.promise = new Promise(function(resolve) {
            try {
                var request = window.indexedDB.open('mossglade', 1);
                request.onupgradeneeded = function() { request.result.createObjectStore('prefs'); };
                request.onsuccess = function() {
                    var db = request.result;
                    entry.db = db;
                    db.onversionchange = function() { Module.mgDurableDrop(db); };
                    db.onclose = function() {
                        Module.mgDurableDrop(db);
                        try { Module.ccall('mg_prefs_durable_closed', null, [], []); } catch (e) {}
                    };
                    resolve(db);
                };
                request.onerror = function(event) { event.preventDefault(); opened = null; resolve(null); };
                request.onblocked = function() { opened = null; resolve(null); };
            } catch (e) {
                opened = null;
                resolve(null);
            }
        });
        opened = entry;
        return entry.promise;
    };
});

EM_JS(void, mg_durable_load, (), {
    var done = function(text, serial, found) {
        try { Module.ccall('mg_prefs_durable_loaded', null, ['string', 'string', 'number'], [text, serial, found]); }
        catch (e) {}
    };
    Module.mgDurableDb().then(function(db) {
        if (!db) return done("", "", 0);
        try {
            var request = db.transaction('prefs', 'readonly').objectStore('prefs').get('progress');
            request.onsuccess = function() {
                var record = request.result;
                if (record && typeof record.text === 'string')
                    done(record.text, String(record.serial), 1);
                else
                    done("", "", 0);
            };
            request.onerror = function(event) { event.preventDefault(); done("", "", 0); };
        } catch (e) {
            Module.mgDurableDrop(db);
            done("", "", 0);
        }
    });
});

// Merges this tab's saves into the record in one read-write transaction,
// under the Web Lock every tab of the page takes for it, so no two tabs'
// merges interleave. The merge itself is the game's (mg_prefs_durable_merge:
// "serial\ntext" to put, "" to leave the record as it is).
EM_JS(void, mg_durable_flush, (), {
    var told = false;
    var tell = function(ok, unavailable) {
        if (told) return;
        told = true;
        try { Module.ccall('mg_prefs_durable_written', null, ['number', 'number'], [ok, unavailable]); } catch (e) {}
    };
    var merge = function() {
        return Module.mgDurableDb().then(function(db) {
            if (!db) return tell(0, 1);
            return new Promise(function(resolve) {
                var finish = function(ok) { tell(ok, 0); resolve(); };
                try {
                    var tx = db.transaction('prefs', 'readwrite', { durability: 'strict' });
                    var store = tx.objectStore('prefs');
                    var request = store.get('progress');
                    request.onsuccess = function() {
                        var record = request.result;
                        var found = !!(record && typeof record.text === 'string');
                        var out = Module.ccall('mg_prefs_durable_merge', 'string', ['string', 'string', 'number'],
                                               [found ? record.text : "", found ? String(record.serial) : "", found ? 1 : 0]);
                        var cut = out.indexOf('\n');
                        if (cut > 0) store.put({ text: out.slice(cut + 1), serial: out.slice(0, cut) }, 'progress');
                    };
                    tx.oncomplete = function() { finish(1); };
                    tx.onerror = function(event) { event.preventDefault(); };
                    tx.onabort = function() { Module.mgDurableDrop(db); finish(0); };
                } catch (e) {
                    Module.mgDurableDrop(db);
                    finish(0);
                }
            });
        }).catch(function() { tell(0, 0); });
    };
    try {
        if (navigator.locks && navigator.locks.request) {
            navigator.locks.request('mossglade-prefs', merge).catch(function() { tell(0, 0); });
            return;
        }
    } catch (e) {
    }
    merge();
});

EM_JS(void, mg_durable_say, (const char* message), {
    try { console.warn(UTF8ToString(message)); } catch (e) {}
});

EM_JS(void, mg_storage_persist, (), {
    try {
        if (navigator.storage && navigator.storage.persist) {
            navigator.storage.persisted()
                .then(function(already) { return already || navigator.storage.persist(); })
                .catch(function() {});
        }
    } catch (e) {
    }
});

namespace {
WebPreferences* instance = nullptr;

// Backup numbers stay well inside what a JavaScript number counts exactly.
constexpr double MaxBackupNumber = 999999999;
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void mg_prefs_storage_changed() {
    if (instance) instance->StorageChanged();
}
EMSCRIPTEN_KEEPALIVE void mg_prefs_durable_loaded(const char* text, const char* serial, int found) {
    if (instance) instance->DurableCopyLoaded(text, serial, found != 0);
}
EMSCRIPTEN_KEEPALIVE const char* mg_prefs_durable_merge(const char* text, const char* serial, int found) {
    return instance ? instance->MergeIntoDurable(text, serial, found != 0) : "";
}
EMSCRIPTEN_KEEPALIVE void mg_prefs_durable_written(int ok, int unavailable) {
    if (instance) instance->DurableCopyWritten(ok != 0, unavailable != 0);
}
// The browser closed the connection (site data cleared): the record may be
// gone, so what this tab saved is put back at once.
EMSCRIPTEN_KEEPALIVE void mg_prefs_durable_closed() {
    if (instance) instance->DurableCopyClosed();
}
}

std::string WebPreferences::Serial::Text() const {
    return std::to_string(static_cast<long long>(counter)) + (tab.empty() ? "" : ":" + tab);
}

WebPreferences::Serial WebPreferences::Serial::Parse(const std::string& text) {
    Serial s;
    const std::size_t colon = text.find(':');
    const std::string number = text.substr(0, colon);
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    if (!number.empty() && end && *end == '\0' && v >= 0 && v < 9e15) s.counter = v;
    if (colon != std::string::npos) s.tab = text.substr(colon + 1, 64);
    return s;
}

WebPreferences::WebPreferences() {
    instance = this;
    char* id = mg_tab_id();
    tabId = id ? id : "";
    std::free(id);
    Load();
    mg_storage_listen(StorageKey);
    mg_storage_persist();
    mg_durable_open();
    mg_durable_load();
}

WebPreferences::~WebPreferences() {
    if (instance == this) instance = nullptr;
}

WebPreferences::Stored WebPreferences::ReadItem() {
    Stored s;
    int length = mg_storage_length(StorageKey);
    if (length == -2) {
        s.refused = true;
        return s;
    }
    if (length < 0) return s;
    s.present = true;
    if (length > MaxStoredBytes) {
        s.tooLarge = true;
        return s;
    }
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    int copied = mg_storage_read(StorageKey, buffer.data(), static_cast<int>(buffer.size()));
    if (copied < 0) {
        s.present = false;  // gone in between
        return s;
    }
    s.text.assign(buffer.data(), static_cast<std::size_t>(copied));
    int serialLength = mg_storage_length(SerialKey);
    if (serialLength > 0 && serialLength < 128) {
        std::string serial(static_cast<std::size_t>(serialLength) + 1, '\0');
        int got = mg_storage_read(SerialKey, serial.data(), static_cast<int>(serial.size()));
        if (got > 0) s.serial = Serial::Parse(serial.substr(0, static_cast<std::size_t>(got)));
    }
    return s;
}

void WebPreferences::TurnSavingOff(PreferencesTrouble::Kind kind, const std::string& message) {
    savingOff = true;
    trouble = {kind, {}};
    lastMessage = message;
}

void WebPreferences::Fail(const std::string& reason, const std::string& message) {
    if (!savingOff) trouble = {PreferencesTrouble::Kind::SaveFailed, reason};
    if (message != lastMessage) std::fprintf(stderr, "%s\n", message.c_str());
    lastMessage = message;
}

void WebPreferences::Load() {
    lastMessage.clear();
    Stored s = ReadItem();
    storageAvailable = !s.refused;
    if (s.refused) {
        lastMessage = "preferences: the browser refuses local storage; progress lasts until the page closes";
        return;
    }
    if (!s.present) return;  // first visit
    if (s.tooLarge) {
        TurnSavingOff(PreferencesTrouble::Kind::CannotRead,
                      "preferences: stored progress is too large to read; it is left as it is and this "
                      "session's progress will not be saved");
        return;
    }
    PreferencesText text = PreferencesText::Read(s.text);
    lastSerial = s.serial;
    if (text.form == PreferencesText::Form::Newer) {
        Absorb(text.entries);
        TurnSavingOff(PreferencesTrouble::Kind::NewerFormat,
                      "preferences: stored progress was written by another version of the game; it is left as "
                      "it is and this session's progress will not be saved");
        return;
    }
    if (text.form == PreferencesText::Form::Damaged) {
        lastMessage = "preferences: stored progress is damaged (nothing in it could be read); starting with "
                      "defaults; it is kept as a numbered .corrupt copy when progress is next saved";
    } else if (text.badLines > 0) {
        lastMessage = "preferences: stored progress had " + std::to_string(text.badLines) +
                      " bad line(s), dropped; it is kept as a numbered .corrupt copy when progress is next saved";
    }
    Absorb(text.entries);
}

std::vector<WebPreferences::Change> WebPreferences::PendingChanges() const {
    std::vector<Change> out;
    for (const std::string& key : changed) {
        Change c{key, std::nullopt, std::nullopt};
        if (auto it = entries.find(key); it != entries.end()) c.mine = it->second;
        if (auto it = base.find(key); it != base.end()) c.base = it->second;
        out.push_back(std::move(c));
    }
    return out;
}

PreferenceEntries WebPreferences::Apply(PreferenceEntries onto, const std::vector<Change>& changes) const {
    for (const Change& c : changes) {
        if (!c.mine) {
            onto.erase(c.key);
            continue;
        }
        auto there = onto.find(c.key);
        const std::optional<int> stored = there == onto.end() ? std::nullopt : std::optional<int>(there->second);
        onto.insert_or_assign(c.key, MergeRules::OntoStored(MergeRules::RuleOf(rules, c.key), stored, *c.mine, c.base));
    }
    return onto;
}

WebPreferences::Serial WebPreferences::NextSerial(const Serial& after) {
    return {std::max({after.counter, lastSerial.counter, durableSerial.counter}) + 1, tabId};
}

void WebPreferences::WriteItem(const PreferenceEntries& values, const Serial& serial) {
    if (mg_storage_write(StorageKey, PreferencesText::Serialize(values).c_str()) == 1)
        mg_storage_write(SerialKey, serial.Text().c_str());
}

void WebPreferences::StorageChanged() {
    if (savingOff) return;
    Stored s = ReadItem();
    if (s.refused || !s.present || s.tooLarge) return;
    PreferencesText text = PreferencesText::Read(s.text);
    if (!text.Usable()) return;
    const PreferenceEntries before = entries;
    Absorb(text.entries);
    lastSerial = std::max(lastSerial, s.serial);
    if (entries != before && OnExternalChange) OnExternalChange();
}

void WebPreferences::DurableCopyLoaded(const char* textPtr, const char* serialPtr, bool found) {
    durableRead = true;
    if (!found && !savingOff && storageAvailable) {
        // No record yet (a first start): one is made now from what this tab
        // read, before any save, so two tabs' first saves in the same instant
        // each add their coins onto a record instead of each making one from
        // its own view of a localStorage item the other may have overwritten.
        durableQueue.emplace_back();
        FlushDurable();
    }
    if (!found || !textPtr) return;
    PreferencesText text = PreferencesText::Read(textPtr);
    if (!text.Usable()) return;
    durableWorked = true;
    durable = text.entries;
    durableSerial = Serial::Parse(serialPtr ? serialPtr : "");
    if (savingOff || !storageAvailable) return;

    // What localStorage holds now (another tab may have saved since the start).
    Stored s = ReadItem();
    PreferenceEntries local;
    PreferencesText item;
    if (s.present && !s.tooLarge) {
        item = PreferencesText::Read(s.text);
        if (item.form == PreferencesText::Form::Newer) return;
        local = item.entries;
    }
    const PreferenceEntries merged = s.serial < durableSerial ? MergeRules::Reconcile(rules, durable, local)
                                                              : MergeRules::Reconcile(rules, local, durable);
    if (merged != local) {
        // localStorage lost a save (the browser was killed before it wrote it
        // out) or its item is damaged: the item is copied aside first if it
        // needed mending, then the merged copy put back, so every tab and the
        // next start see it.
        if (s.present && item.form != PreferencesText::Form::Clean && !s.text.empty() &&
            mg_storage_backup(BackupPrefix, s.text.c_str(), KeptBackups, MaxBackupNumber) != 1) {
            return;  // not replaced: it could not be kept
        }
        lastSerial = std::max({lastSerial, s.serial, durableSerial});
        WriteItem(merged, lastSerial);
    }
    const PreferenceEntries before = entries;
    Absorb(merged);
    if (entries != before && OnExternalChange) OnExternalChange();
}

bool WebPreferences::Save() {
    MemoryPreferences::Save();
    if (savingOff) return false;
    // One synchronous turn: read, merge, write; the IndexedDB merge follows.
    Stored s = ReadItem();
    if (s.refused) {
        storageAvailable = false;
        Fail("browser storage is blocked", "preferences: the browser refused to store progress");
        return false;
    }
    if (s.tooLarge) {
        TurnSavingOff(PreferencesTrouble::Kind::CannotRead,
                      "preferences: stored progress is too large to read; this session's progress will not be saved");
        return false;
    }
    PreferenceEntries stored;
    if (s.present) {
        PreferencesText text = PreferencesText::Read(s.text);
        if (text.form == PreferencesText::Form::Newer) {
            TurnSavingOff(PreferencesTrouble::Kind::NewerFormat,
                          "preferences: stored progress was written by another version of the game; this "
                          "session's progress will not be saved");
            return false;
        }
        if (text.form != PreferencesText::Form::Clean && !s.text.empty()) {
            const int copied = mg_storage_backup(BackupPrefix, s.text.c_str(), KeptBackups, MaxBackupNumber);
            if (copied != 1) {
                Fail(copied == 0 ? "browser storage is full" : "browser storage is blocked",
                     "preferences: the stored progress needs mending but cannot be copied aside; it is left as it is");
                return false;
            }
        }
        stored = std::move(text.entries);
    }
    if (durableRead && !durable.empty()) {
        stored = s.serial < durableSerial ? MergeRules::Reconcile(rules, durable, stored)
                                          : MergeRules::Reconcile(rules, stored, durable);
    }

    std::vector<Change> changes = PendingChanges();
    const PreferenceEntries merged = MergedOnto(stored);
    const Serial serial = NextSerial(std::max(s.serial, durableSerial));
    const std::string text = PreferencesText::Serialize(merged);
    const int written = mg_storage_write(StorageKey, text.c_str());
    if (written != 1) {
        storageAvailable = written == 0;
        Fail(written == 0 ? "browser storage is full" : "browser storage is blocked",
             written == 0 ? "preferences: the browser's storage for this page is full; progress was not saved"
                          : "preferences: the browser refused to store progress");
        return false;
    }
    storageAvailable = true;
    mg_storage_write(SerialKey, serial.Text().c_str());
    lastSerial = serial;
    Synced(merged);
    durableQueue.push_back(std::move(changes));
    FlushDurable();
    if (trouble.kind == PreferencesTrouble::Kind::SaveFailed) {
        trouble = {};
        std::fprintf(stderr, "preferences: progress saved again\n");
        lastMessage.clear();
    }
    return true;
}

void WebPreferences::FlushDurable() {
    if (durableInFlight || durableQueue.empty()) return;
    durableInFlight = true;
    mg_durable_flush();
}

const char* WebPreferences::MergeIntoDurable(const char* textPtr, const char* serialPtr, bool found) {
    // Saves that arrive while this transaction runs wait for the next one.
    for (auto& changes : durableQueue) inFlight.push_back(std::move(changes));
    durableQueue.clear();
    mergedText.clear();

    PreferenceEntries record;
    Serial recordSerial;
    bool fromRecord = false;
    if (found && textPtr) {
        PreferencesText text = PreferencesText::Read(textPtr);
        if (text.form == PreferencesText::Form::Newer) return "";  // another version's: left as it is
        if (text.Usable()) {
            record = std::move(text.entries);
            recordSerial = Serial::Parse(serialPtr ? serialPtr : "");
            fromRecord = true;
        }
    }
    PreferenceEntries merged;
    if (fromRecord) {
        merged = record;
        for (const auto& changes : inFlight) merged = Apply(merged, changes);
    } else {
        // No record (a first save, or site data cleared): what this tab last
        // stored already holds its saves.
        merged = base;
    }
    const Serial serial = NextSerial(recordSerial);
    durable = merged;
    durableSerial = serial;
    lastSerial = std::max(lastSerial, serial);

    // Two tabs saving in the same instant can each miss the other's item; the
    // record cannot, so its counters and records go back into the item.
    Stored s = ReadItem();
    if (!s.refused && s.present && !s.tooLarge) {
        PreferencesText item = PreferencesText::Read(s.text);
        if (item.Usable()) {
            const PreferenceEntries repaired = MergeRules::Reconcile(rules, merged, item.entries);
            if (repaired != item.entries) {
                WriteItem(repaired, serial);
                const PreferenceEntries before = entries;
                Absorb(repaired);
                if (entries != before && OnExternalChange) OnExternalChange();
            }
        }
    }
    mergedText = serial.Text() + "\n" + PreferencesText::Serialize(merged);
    return mergedText.c_str();
}

void WebPreferences::DurableCopyWritten(bool ok, bool unavailable) {
    if (ok) {
        durableInFlight = false;
        durableWorked = true;
        inFlight.clear();
        FlushDurable();  // saves that came in meanwhile
        return;
    }
    durableInFlight = false;
    if (unavailable && !durableWorked) {
        // IndexedDB blocked from the start (some private modes): localStorage alone.
        inFlight.clear();
        durableQueue.clear();
        return;
    }
    // Tried again on a connection opened afresh.
    durableQueue.insert(durableQueue.begin(), std::make_move_iterator(inFlight.begin()),
                        std::make_move_iterator(inFlight.end()));
    inFlight.clear();
    if (retryAfterClose) {
        retryAfterClose = false;
        FlushDurable();
        return;
    }
    if (!durableFailureSaid) {
        durableFailureSaid = true;
        mg_durable_say("preferences: the browser's durable copy of the progress (IndexedDB) cannot be written; "
                       "progress is kept in local storage and the copy is tried again at the next save");
    }
}

void WebPreferences::DurableCopyClosed() {
    if (!durableWorked || savingOff) return;
    // The record may be gone with the site's data: what this tab stored goes
    // back into a fresh one at once, not at the next save.
    if (durableQueue.empty()) durableQueue.push_back({});
    if (durableInFlight)
        retryAfterClose = true;
    else
        FlushDurable();
}
