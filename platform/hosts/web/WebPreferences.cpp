#include "platform/hosts/web/WebPreferences.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
// `keep` of them. 1 copied, 0 over the quota, -1 refused.
EM_JS(int, mg_storage_backup, (const char* prefixPtr, const char* text, int keep), {
    try {
        var storage = window.localStorage;
        var prefix = UTF8ToString(prefixPtr);
        var numbers = [];
        for (var i = 0; i < storage.length; i++) {
            var key = storage.key(i);
            if (key && key.indexOf(prefix) === 0) {
                var n = Number(key.slice(prefix.length));
                if (Number.isInteger(n) && n > 0) numbers.push(n);
            }
        }
        numbers.sort(function(a, b) { return a - b; });
        var next = numbers.length ? numbers[numbers.length - 1] + 1 : 1;
        storage.setItem(prefix + next, UTF8ToString(text));
        numbers.push(next);
        while (numbers.length > keep) storage.removeItem(prefix + numbers.shift());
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

// The IndexedDB side: one record { text, serial } under "progress" in the
// object store "prefs" of the database "mossglade". Opened once; a failure
// (private mode, blocked, no IndexedDB) leaves the page on localStorage alone.
EM_JS(void, mg_durable_open, (), {
    if (Module.mgDurable) return;
    Module.mgDurable = new Promise(function(resolve) {
        try {
            var request = window.indexedDB.open('mossglade', 1);
            request.onupgradeneeded = function() { request.result.createObjectStore('prefs'); };
            request.onsuccess = function() { resolve(request.result); };
            request.onerror = function(event) { event.preventDefault(); resolve(null); };
            request.onblocked = function() { resolve(null); };
        } catch (e) {
            resolve(null);
        }
    });
});

EM_JS(void, mg_durable_load, (), {
    var done = function(text, serial, found) {
        try { Module.ccall('mg_prefs_durable_loaded', null, ['string', 'number', 'number'], [text, serial, found]); }
        catch (e) {}
    };
    Module.mgDurable.then(function(db) {
        if (!db) return done("", 0, 0);
        try {
            var request = db.transaction('prefs', 'readonly').objectStore('prefs').get('progress');
            request.onsuccess = function() {
                var record = request.result;
                if (record && typeof record.text === 'string' && typeof record.serial === 'number')
                    done(record.text, record.serial, 1);
                else
                    done("", 0, 0);
            };
            request.onerror = function(event) { event.preventDefault(); done("", 0, 0); };
        } catch (e) {
            done("", 0, 0);
        }
    });
});

// Writes the record unless a later save (another tab's) is already there.
EM_JS(void, mg_durable_save, (const char* textPtr, double serial), {
    var text = UTF8ToString(textPtr);
    Module.mgDurable.then(function(db) {
        if (!db) return;
        try {
            var tx = db.transaction('prefs', 'readwrite', { durability: 'strict' });
            var store = tx.objectStore('prefs');
            var request = store.get('progress');
            request.onsuccess = function() {
                var old = request.result;
                if (!old || typeof old.serial !== 'number' || old.serial < serial)
                    store.put({ text: text, serial: serial }, 'progress');
            };
            tx.onerror = function(event) { event.preventDefault(); };
        } catch (e) {
        }
    });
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

double ParseSerial(const std::string& text) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && v >= 0 && v < 9e15 ? v : 0;
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void mg_prefs_storage_changed() {
    if (instance) instance->StorageChanged();
}
EMSCRIPTEN_KEEPALIVE void mg_prefs_durable_loaded(const char* text, double serial, int found) {
    if (instance) instance->DurableCopyLoaded(text, serial, found != 0);
}
}

WebPreferences::WebPreferences() {
    instance = this;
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
    if (serialLength > 0 && serialLength < 32) {
        std::string serial(static_cast<std::size_t>(serialLength) + 1, '\0');
        int got = mg_storage_read(SerialKey, serial.data(), static_cast<int>(serial.size()));
        if (got > 0) s.serial = ParseSerial(serial.substr(0, static_cast<std::size_t>(got)));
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
                      "preferences: stored progress was written by a newer version of the game; it is left as "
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

void WebPreferences::DurableCopyLoaded(const char* textPtr, double serial, bool found) {
    durableRead = true;
    if (!found || !textPtr) return;
    PreferencesText text = PreferencesText::Read(textPtr);
    if (!text.Usable()) return;
    durable = text.entries;
    durableSerial = serial;
    if (savingOff || !storageAvailable) return;

    // What localStorage holds now (another tab may have saved since the start).
    Stored s = ReadItem();
    PreferenceEntries local;
    if (s.present && !s.tooLarge) {
        PreferencesText t = PreferencesText::Read(s.text);
        if (t.form == PreferencesText::Form::Newer) return;
        local = t.entries;
    }
    const PreferenceEntries merged = MergeRules::Reconcile(rules, local, s.serial, durable, durableSerial);
    const PreferenceEntries before = entries;
    Absorb(merged);
    if (merged != local) {
        // localStorage lost a save (the browser was killed before it wrote it
        // out): put the merged copy back, so every tab and the next start see it.
        lastSerial = std::max({lastSerial, s.serial, durableSerial});
        const std::string serialText = std::to_string(static_cast<long long>(lastSerial));
        if (mg_storage_write(StorageKey, PreferencesText::Serialize(merged).c_str()) == 1)
            mg_storage_write(SerialKey, serialText.c_str());
    }
    if (entries != before && OnExternalChange) OnExternalChange();
}

bool WebPreferences::Save() {
    MemoryPreferences::Save();
    if (savingOff) return false;
    // One synchronous turn: read, merge, write; no other tab's script runs in between.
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
                          "preferences: stored progress was written by a newer version of the game; this "
                          "session's progress will not be saved");
            return false;
        }
        if (text.form != PreferencesText::Form::Clean && !s.text.empty()) {
            const int copied = mg_storage_backup(BackupPrefix, s.text.c_str(), KeptBackups);
            if (copied != 1) {
                Fail(copied == 0 ? "browser storage is full" : "browser storage is blocked",
                     "preferences: the stored progress needs mending but cannot be copied aside; it is left as it is");
                return false;
            }
        }
        stored = std::move(text.entries);
    }
    if (durableRead && !durable.empty()) stored = MergeRules::Reconcile(rules, stored, s.serial, durable, durableSerial);

    const PreferenceEntries merged = MergedOnto(stored);
    const double serial = std::max({lastSerial, s.serial, durableSerial}) + 1;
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
    const std::string serialText = std::to_string(static_cast<long long>(serial));
    mg_storage_write(SerialKey, serialText.c_str());
    lastSerial = serial;
    Synced(merged);
    durable = merged;
    durableSerial = serial;
    mg_durable_save(text.c_str(), serial);
    if (trouble.kind == PreferencesTrouble::Kind::SaveFailed) {
        trouble = {};
        std::fprintf(stderr, "preferences: progress saved again\n");
        lastMessage.clear();
    }
    return true;
}
