#include "platform/hosts/web/WebPreferences.h"

#include <emscripten.h>

#include <vector>

// Every storage call is wrapped: merely touching window.localStorage throws in
// some browsers when storage is blocked.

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

EM_JS(int, mg_storage_write, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

// Copies one item to another key (a damaged save is kept for a look).
EM_JS(void, mg_storage_copy, (const char* from, const char* to), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(from));
        if (value !== null) window.localStorage.setItem(UTF8ToString(to), value);
    } catch (e) {
    }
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

WebPreferences::WebPreferences() {
    Load();
    mg_storage_persist();
}

void WebPreferences::Load() {
    entries.clear();
    lastMessage.clear();
    int length = mg_storage_length(StorageKey);
    storageAvailable = length != -2;
    if (length == -2) {
        lastMessage = "preferences: the browser refuses local storage; progress lasts until the page closes";
        return;
    }
    if (length < 0) return;  // first visit
    bool readable = false;
    std::string text;
    if (length <= MaxStoredBytes) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
        int copied = mg_storage_read(StorageKey, buffer.data(), static_cast<int>(buffer.size()));
        if (copied >= 0) {
            text.assign(buffer.data(), static_cast<std::size_t>(copied));
            readable = FilePreferences::Parse(text, entries);
        }
    }
    if (!readable) {
        entries.clear();
        // Keep what was there for a look, then start afresh.
        mg_storage_copy(StorageKey, CorruptKey);
        lastMessage = "preferences: stored progress is damaged; kept aside and starting with defaults";
    }
}

bool WebPreferences::Save() {
    MemoryPreferences::Save();
    std::string text = FilePreferences::Serialize(entries);
    storageAvailable = mg_storage_write(StorageKey, text.c_str()) == 1;
    if (!storageAvailable) lastMessage = "preferences: the browser refused to store progress";
    return storageAvailable;
}
