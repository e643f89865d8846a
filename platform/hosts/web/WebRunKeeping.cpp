/*
 * Keeps the page's run in the browser: script functions take a numbered place under a Web Lock,
 * load its later copy into Module.mgRunData, and write, clear or set aside that place, while the
 * C++ below drives them. Open asks for a place and returns at once; the answer comes back through
 * mg_run_taken to WebRunKeeping::Taken, which opens the keeper and then writes what waited. Until
 * then the store holds the latest bytes in memory. Module.mgRunSerial is shared by loading and
 * writing, so that a new write outranks the copy that was loaded.
 */
#include "platform/hosts/web/WebRunKeeping.h"

#include <emscripten/emscripten.h>

#include "platform/compose/RunKeeper.h"
#include "platform/core/Json.h"
#include "platform/core/Terminal.h"

// Every storage call is wrapped: touching localStorage, indexedDB or
// navigator.locks throws in some browsers when storage is blocked.
EM_JS(void, mg_run_take, (int places), {
    var key = function(i) { return 'mossglade-run-' + i; };
    var done = false;
    var ready = function(place) {
        if (done) return;
        done = true;
        try { Module.ccall('mg_run_taken', null, ['number'], [place]); } catch (e) {}
    };
    var openDb = function() {
        // The promise is kept on Module so that mg_run_write and mg_run_clear reuse this
        // connection. A failed or blocked open resolves to null instead of rejecting, and callers
        // then go on with localStorage alone.
        if (Module.mgRunDb) return Module.mgRunDb;
        Module.mgRunDb = new Promise(function(resolve) {
            try {
                var request = window.indexedDB.open('mossglade-runs', 1);
                request.onupgradeneeded = function() { request.result.createObjectStore('runs'); };
                request.onsuccess = function() { resolve(request.result); };
                request.onerror = function(event) { event.preventDefault(); resolve(null); };
                request.onblocked = function() { resolve(null); };
            } catch (e) {
                resolve(null);
            }
        });
        return Module.mgRunDb;
    };
    var readItem = function(i) {
        try {
            var value = window.localStorage.getItem(key(i));
            if (value === null) return null;
            // An item is the serial, a colon and base64, so 25:AAEC gives serial 25 and data AAEC.
            // With no colon the serial text is empty and Number makes it 0, which is finite, hence
            // the separate test. A malformed item still counts as present, with serial 0, so a
            // record with a larger serial beats it.
            var colon = value.indexOf(':');
            var serial = Number(value.substring(0, colon));
            if (colon < 0 || !isFinite(serial)) return { serial: 0, data: '' };
            return { serial: serial, data: value.substring(colon + 1) };
        } catch (e) {
            return null;
        }
    };
    // The later of the two copies of a place is its kept run.
    var read = function(i) {
        Module.mgRunPlace = i;
        var item = readItem(i);
        var settle = function(record) {
            var best = item;
            // The record has to have the right types before it is compared. On equal serials the
            // item stays: item 25 against record 25 keeps the item, against record 26 the record
            // wins.
            if (record && typeof record.serial === 'number' && typeof record.data === 'string' &&
                (!best || record.serial > best.serial))
                best = record;
            Module.mgRunData = best ? best.data : null;
            Module.mgRunSerial = best ? best.serial : 0;
            ready(i);
        };
        // A database that never answers does not keep the title waiting.
        setTimeout(function() { settle(null); }, 2000);
        openDb().then(function(db) {
            if (!db) return settle(null);
            try {
                var request = db.transaction('runs', 'readonly').objectStore('runs').get(i);
                request.onsuccess = function() { settle(request.result); };
                request.onerror = function(event) { event.preventDefault(); settle(null); };
            } catch (e) {
                settle(null);
            }
        });
    };
    var firstFree = 0;
    var letGo = null;
    var tryPlace = function(i) {
        // No place this page could lock had an item: the first free one, still locked, is used,
        // and 0 says there was none.
        if (i > places) {
            if (firstFree) read(firstFree); else ready(0);
            return;
        }
        navigator.locks.request(key(i), { ifAvailable: true }, function(lock) {
            if (!lock) { tryPlace(i + 1); return; }
            // A place with a run is preferred to an empty one. With an item in place 3 alone,
            // place 1 is locked first as a fallback, place 2 is passed over, then 1 is let go and
            // 3 is kept.
            if (readItem(i) !== null) {
                if (letGo) letGo();
                read(i);
                return new Promise(function() {});  // held while the page lives
            }
            if (firstFree) { tryPlace(i + 1); return; }
            firstFree = i;
            // The lock lasts until the promise returned from this callback settles. letGo is set
            // before the search goes on, so a later place can release this one.
            var held = new Promise(function(resolve) { letGo = resolve; });
            tryPlace(i + 1);
            return held;
        }).catch(function() { if (!done) read(firstFree || 1); });
    };
    var write = function() { try { Module.ccall('mg_run_write_now', null, [], []); } catch (e) {} };
    window.addEventListener('pagehide', write);
    document.addEventListener('visibilitychange', function() { if (document.hidden) write(); });
    try {
        if (navigator.locks && navigator.locks.request) tryPlace(1); else read(1);
    } catch (e) {
        read(1);
    }
});

// Length in bytes after decoding, 3 for AAEC; -1 means nothing was loaded and -2 that the text is
// not base64. WebRunStore::Open takes the first as an empty place and the second as a damaged run.
EM_JS(int, mg_run_loaded_length, (), {
    if (typeof Module.mgRunData !== 'string') return -1;
    try { return atob(Module.mgRunData).length; } catch (e) { return -2; }
});

EM_JS(void, mg_run_loaded_copy, (unsigned char* out, int capacity), {
    var text = atob(Module.mgRunData);
    var n = Math.min(text.length, capacity);
    for (var i = 0; i < n; ++i) HEAPU8[out + i] = text.charCodeAt(i);
});

// 1 when localStorage took it (the IndexedDB copy follows); 0 when the
// browser refused (a full quota, blocked storage).
EM_JS(int, mg_run_write, (int place, const unsigned char* bytes, int length), {
    var chunks = [];
    for (var at = 0; at < length; at += 0x8000)
        chunks.push(String.fromCharCode.apply(null, HEAPU8.subarray(bytes + at, bytes + Math.min(length, at + 0x8000))));
    var data = btoa(chunks.join(''));
    var serial = Math.max(Date.now(), (Module.mgRunSerial || 0) + 1);
    Module.mgRunSerial = serial;
    var ok = 1;
    try { window.localStorage.setItem('mossglade-run-' + place, serial + ':' + data); } catch (e) { ok = 0; }
    if (Module.mgRunDb) Module.mgRunDb.then(function(db) {
        if (!db) return;
        try {
            var tx = db.transaction('runs', 'readwrite', { durability: 'strict' });
            var store = tx.objectStore('runs');
            var request = store.get(place);
            request.onsuccess = function() {
                var old = request.result;
                // Compared inside the transaction, so a later write already stored there is not
                // replaced: serial 26 goes over 25, but not over 27.
                if (!old || typeof old.serial !== 'number' || old.serial < serial)
                    store.put({ serial: serial, data: data }, place);
            };
            tx.onerror = function(event) { event.preventDefault(); };
        } catch (e) {
        }
    });
    return ok;
});

// Both copies have to go, since the next start reads whichever remains. Module.mgRunSerial is left
// as it is, so a later write still gets a larger number.
EM_JS(void, mg_run_clear, (int place), {
    try { window.localStorage.removeItem('mossglade-run-' + place); } catch (e) {}
    if (Module.mgRunDb) Module.mgRunDb.then(function(db) {
        if (!db) return;
        try {
            var tx = db.transaction('runs', 'readwrite', { durability: 'strict' });
            tx.objectStore('runs').delete(place);
            tx.onerror = function(event) { event.preventDefault(); };
        } catch (e) {
        }
    });
});

// The place's run copied to "mossglade-run-N.bad-K" (the next free number,
// the last `keep` kept), then cleared.
EM_JS(void, mg_run_put_aside, (int place, int keep), {
    try {
        var storage = window.localStorage;
        var prefix = 'mossglade-run-' + place + '.bad-';
        var numbers = [];
        for (var i = 0; i < storage.length; ++i) {
            var name = storage.key(i);
            if (name && name.indexOf(prefix) === 0) {
                var n = Number(name.substring(prefix.length));
                if (n > 0) numbers.push(n);
            }
        }
        // Sorted as numbers, because the default order compares text and would put 10 before 9.
        numbers.sort(function(a, b) { return a - b; });
        var next = numbers.length ? numbers[numbers.length - 1] + 1 : 1;
        // With copies 1 to 10 and a keep of 10, the new one is 11 and copy 1 is then removed.
        // Storing comes first: a refused setItem throws past the removals and the older copies
        // stay.
        storage.setItem(prefix + next, (Module.mgRunSerial || 0) + ':' + (Module.mgRunData || ''));
        numbers.push(next);
        while (numbers.length > keep) storage.removeItem(prefix + numbers.shift());
    } catch (e) {
    }
});

namespace {
WebRunKeeping* instance = nullptr;
}

extern "C" {
EMSCRIPTEN_KEEPALIVE void mg_run_taken(int place) {
    if (instance) instance->Taken(place);
}
EMSCRIPTEN_KEEPALIVE void mg_run_write_now() {
    if (instance) instance->WriteNow();
}
}

RunStore::Opened WebRunStore::Open() {
    Opened out;
    if (!ready || place == 0) return out;
    const int length = mg_run_loaded_length();
    if (length == -1) return out;  // nothing kept
    // Stands for a length of -2, text that is not base64, where Decode is not run to give a
    // reason.
    KeptRun::Problem problem = KeptRun::Problem::Damaged;
    if (length >= 0 && static_cast<std::size_t>(length) <= KeptRun::MaxBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        mg_run_loaded_copy(bytes.data(), length);
        out.run = KeptRun::Decode(bytes, &problem);
    } else if (length >= 0) {
        problem = KeptRun::Problem::TooLarge;
    }
    if (!out.run) {
        mg_run_put_aside(place, KeptBackups);
        mg_run_clear(place);
        out.notice = std::string(KeptRun::Explain(problem));
    }
    return out;
}

bool WebRunStore::Write(const std::vector<std::uint8_t>& bytes) {
    if (!ready) {
        // Kept once the place is taken.
        pending = bytes;
        hasPending = true;
        // True here means held in memory; a further write before the place is taken replaces these
        // bytes.
        return true;
    }
    if (place == 0) {
        trouble = "the browser gives this page no place to keep the run";
        return false;
    }
    if (mg_run_write(place, bytes.data(), static_cast<int>(bytes.size())) == 0) {
        trouble = "the browser's storage for this page is full or blocked";
        return false;
    }
    trouble.clear();
    return true;
}

void WebRunStore::Clear() {
    // Bytes still waiting are dropped too, or WritePending would bring a cleared run back.
    hasPending = false;
    if (ready && place != 0) mg_run_clear(place);
}

void WebRunStore::WritePending() {
    if (!hasPending) return;
    hasPending = false;
    Write(pending);
}

void WebRunStore::Taken(int taken) {
    ready = true;
    place = taken;
}

WebRunKeeping::WebRunKeeping() { instance = this; }

WebRunKeeping::~WebRunKeeping() {
    // A newer object may have registered itself since, and its pointer has to stay.
    if (instance == this) instance = nullptr;
}

void WebRunKeeping::Open(GameSession& session, std::function<bool()> away) {
    elsewhere = std::move(away);
    store = std::make_unique<WebRunStore>();
    keeper = std::make_unique<RunKeeper>(session, *store);
    mg_run_take(WebRunStore::Places);
}

void WebRunKeeping::Taken(int place) {
    if (!store || !keeper || store->Ready()) return;
    store->Taken(place);
    // The place is opened before waiting bytes go in: WebRunStore::Open clears a place whose run
    // does not decode, which would delete a run written there first.
    keeper->Open();
    // A run begun before the place was taken is written there now.
    store->WritePending();
}

void WebRunKeeping::Close() {
    // The keeper was built on a reference to the store, so it goes first.
    keeper.reset();
    store.reset();
}

void WebRunKeeping::AfterFrame(double realSeconds) {
    if (keeper) keeper->AfterFrame(realSeconds);
}

void WebRunKeeping::WriteNow() {
    // An empty function would throw when called, so it is tested first; without one the run counts
    // as being on this page.
    if (keeper && !(elsewhere && elsewhere())) keeper->WriteNow();
}

std::string WebRunKeeping::DebugJson() const {
    if (!keeper || !store) return "null";
    const std::optional<KeptRun>& run = keeper->Offered();
    const std::string checks = run ? "{\"heroHp\":" + Json::Fixed(run->checks.heroHp, 2) + ",\"runCoins\":" +
                                         std::to_string(run->checks.runCoins) + ",\"enemies\":" +
                                         std::to_string(run->checks.enemies) + "}"
                                   : std::string("null");
    return "{\"offeredChecks\":" + checks + ",\"place\":" + std::to_string(store->Place()) + ",\"ready\":" + Json::Bool(store->Ready()) +
           ",\"keeping\":" + Json::Bool(keeper->Keeping()) + ",\"offered\":" +
           std::to_string(keeper->Offered() ? keeper->Offered()->room : 0) + ",\"writes\":" +
           std::to_string(keeper->Writes()) + ",\"lastBytes\":" + std::to_string(keeper->LastBytes()) +
           ",\"continued\":" + std::to_string(static_cast<int>(keeper->LastContinue())) + ",\"replayMs\":" +
           Json::Fixed(keeper->ReplayMs(), 2) + ",\"trouble\":" + Json::Quote(keeper->Trouble()) + "}";
}
