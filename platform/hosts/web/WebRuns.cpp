/*
 * Turns a run record into a link and back, and steers the page's frames between the live game and
 * a replay. Sharing packs the bytes in the browser and reports through mg_runs_said; a link's run
 * is unpacked there, comes back as hex through mg_runs_arrived and waits in arrived until Step
 * opens it. Both answers come after the call that started them has returned, and reach the object
 * through current, which Open sets. Until Open has made the keeper, Step and Shown just pass the
 * live session through.
 */
#include "platform/hosts/web/WebRuns.h"

#include <emscripten.h>

#include "platform/compose/GameSession.h"
#include "platform/core/Json.h"

namespace {
WebRuns* current = nullptr;
}  // namespace

// Packs the record and shares the link (or the file); says what came of it
// through mg_runs_said.
EM_JS(void, mg_page_share_run, (const std::uint8_t* data, int size, int dailyDate, int maxLink), {
    var bytes = HEAPU8.slice(data, data + size);
    var say = function(text) { Module.ccall('mg_runs_said', null, ['string'], [text]); };
    (async function() {
        try {
            // bytes was copied out of the heap before this asynchronous part, because the caller's
            // vector may be gone once the first await gives control back.
            var stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
            var packed = new Uint8Array(await new Response(stream).arrayBuffer());
            var text = '';
            for (var i = 0; i < packed.length; i++) text += String.fromCharCode(packed[i]);
            // The link uses the URL form of base64, without padding: the bytes FB FF encode as
            // +/8= and become -_8. The reading side swaps the two characters back.
            var run = btoa(text).split('+').join('-').split('/').join('_').replace(/=+$/, '');
            var day = String(dailyDate);
            var fragment = (dailyDate ? 'daily=' + day.slice(0, 4) + '-' + day.slice(4, 6) + '-' + day.slice(6, 8) + '&' : '') +
                           'run=' + run;
            var link = location.origin + location.pathname + location.search + '#' + fragment;
            if (window.mossglade) window.mossglade.lastRunLink = link;
            // The limit is on the whole link, page address included, not on the packed run alone.
            // The file holds the bytes as they were before packing.
            if (link.length > maxLink) {
                var file = new File([bytes], 'mossglade.mossglade-run', {type: 'application/octet-stream'});
                if (navigator.canShare && navigator.canShare({files: [file]})) {
                    await navigator.share({files: [file], title: 'Mossglade run'});
                    say('Too long for a link: shared as a file');
                } else {
                    var a = document.createElement('a');
                    a.href = URL.createObjectURL(file);
                    a.download = file.name;
                    a.click();
                    say('Too long for a link: saved as a file');
                }
                return;
            }
            if (navigator.share) {
                await navigator.share({url: link, title: 'Mossglade run'});
                say('Run shared');
            } else {
                await navigator.clipboard.writeText(link);
                say('Link copied');
            }
        } catch (e) {
            // AbortError is what a share sheet closed by the user gives, so it gets an empty line
            // rather than a failure.
            say(e && e.name === 'AbortError' ? '' : 'Could not share the run');
        }
    })();
});

// A page opened with a run in its fragment: unpacked and handed over as hex
// (empty when it does not unpack).
EM_JS(void, mg_page_read_run_link, (), {
    var hash = location.hash || '';
    var match = /[#&]run=([^&]*)/.exec(hash);
    if (!match) return;
    var give = function(hex) { Module.ccall('mg_runs_arrived', null, ['string'], [hex]); };
    (async function() {
        try {
            var text = match[1];
            // Length is tested first, so an oversized fragment is turned away before the pattern
            // runs over it.
            if (text.length > 12000000 || !/^[A-Za-z0-9_-]*=*$/.test(text)) throw new Error('not base64url');
            var b = atob(text.replace(/=+$/, '').split('-').join('+').split('_').join('/'));
            var packed = new Uint8Array(b.length);
            for (var i = 0; i < b.length; i++) packed[i] = b.charCodeAt(i);
            var stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate'));
            var reader = stream.getReader(), parts = [], total = 0;
            for (;;) {
                var step = await reader.read();
                if (step.done) break;
                // Counted chunk by chunk, since a short link can unpack to a great deal; reading
                // stops at the limit instead of after the whole has been collected.
                total += step.value.length;
                if (total > 8650752) throw new Error('too large');
                parts.push(step.value);
            }
            // Two lowercase digits a byte, the form FromHex takes: 10 becomes 0a and 255 becomes
            // ff.
            var hex = '';
            for (var p = 0; p < parts.length; p++)
                for (var j = 0; j < parts[p].length; j++) hex += (parts[p][j] < 16 ? '0' : '') + parts[p][j].toString(16);
            give(hex);
        } catch (e) {
            // An empty text still sets arrived, so a link that does not unpack reaches OpenShared
            // as an empty record.
            give('');
        }
    })();
});

extern "C" {
EMSCRIPTEN_KEEPALIVE void mg_runs_arrived(const char* hex) {
    if (current) current->Arrived(hex ? hex : "");
}
EMSCRIPTEN_KEEPALIVE void mg_runs_said(const char* line) {
    if (current) current->Said(line ? line : "");
}
// For measuring: checks a record (hex) in the page, of any build when asked,
// and says how it came out and how long it took, as JSON. Not while watching.
EMSCRIPTEN_KEEPALIVE const char* mg_debug_verify(const char* hex, int anyBuild) {
    // Static, so the returned pointer stays valid after the return; the next call overwrites the
    // text.
    static std::string json;
    if (current == nullptr || current->Watching() || hex == nullptr) return "{}";
    const std::vector<std::uint8_t> bytes = WebRuns::FromHex(hex);
    const VerifyResult r = VerifyRun(bytes, anyBuild != 0);
    json = "{\"verdict\":" + Json::Quote(VerdictLine(r, false)) + ",\"ms\":" + Json::Fixed(r.milliseconds, 2) +
           ",\"why\":" + Json::Quote(r.why) + "}";
    return json.c_str();
}
// For measuring and cross-checks: the game's bot plays headless in the page,
// on `seed` begun with PLAY, or as the day `dailyDate`'s garden (its seed then
// is the day's), and says how it ended, how long it took and, when asked, its
// run record (hex). Not while watching.
EMSCRIPTEN_KEEPALIVE const char* mg_debug_bot_run(int seed, int dailyDate, int withRecord) {
    static std::string json;
    // A negative seed is refused, as the cast to an unsigned type below would make it a huge one.
    if (current == nullptr || current->Watching() || seed < 0) return "{}";
    const std::uint64_t s = dailyDate ? DailyGardenSeed(dailyDate) : static_cast<std::uint64_t>(seed);
    std::vector<std::uint8_t> record;
    const DailyPar par = withRecord ? PlayBotRun(s, dailyDate, record) : PlayDailyPar(s);
    json = std::string("{\"won\":") + Json::Bool(par.won) + ",\"room\":" + std::to_string(par.room) +
           ",\"coins\":" + std::to_string(par.coins) + ",\"ms\":" + Json::Fixed(par.milliseconds, 2) + ",\"hex\":\"";
    static const char digits[] = "0123456789abcdef";
    for (std::uint8_t b : record) {
        json += digits[b >> 4];
        json += digits[b & 15];
    }
    json += "\"}";
    return json.c_str();
}
// For measuring: while a replay plays, jumps to `seconds` into it and says how
// long the jump took (ms; -1 when nothing plays).
EMSCRIPTEN_KEEPALIVE double mg_debug_seek(double seconds) {
    RunPlayback* playback = current ? current->Playback() : nullptr;
    if (playback == nullptr) return -1.0;
    const double start = emscripten_get_now();
    playback->Seek(seconds);
    return emscripten_get_now() - start;
}
}  // extern "C"

void WebRuns::Open(std::unique_ptr<GameSession>& hostSession, std::shared_ptr<FontLibrary> fonts,
                   std::function<void(bool)> replacing) {
    current = this;
    // The address of the host's pointer is kept, not the game's, so a session put there later is
    // the one used. That pointer has to outlive this object's use of it.
    session = &hostSession;
    onReplace = std::move(replacing);
    ReplayKeeper::HostActions actions;
    actions.keepLabel = "Share run";
    actions.keep = [](const RunRecord& record, const std::vector<std::uint8_t>& bytes) {
        mg_page_share_run(bytes.data(), static_cast<int>(bytes.size()), record.dailyDate, MaxLinkCharacters);
        // The call above returns before anything is shared, so this line is the first word and
        // Said brings the outcome.
        return std::string("Making the link\u2026");
    };
    actions.daily = [this](std::uint64_t seed, int date) { keeper->StartDaily(*session, seed, date, onReplace); };
    actions.par = [this](std::uint64_t seed) -> std::optional<DailyPar> {
        if (!settled) return std::nullopt;  // not in the page's first frames
        const DailyPar par = PlayDailyPar(seed);
        parMs = par.milliseconds;
        return par;
    };
    keeper = std::make_unique<ReplayKeeper>(std::move(actions), SoundClips{}, std::move(fonts));
    keeper->Attach(**session);
    mg_page_read_run_link();
}

void WebRuns::Settled() {
    if (settled || !keeper) return;
    // Set before the refresh, because the par action gives nothing while this is false.
    settled = true;
    keeper->RefreshDaily();
}

std::vector<std::uint8_t> WebRuns::FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Characters outside 0-9 and a-f land outside 0 to 15: g gives 16, / gives -1 and A gives -22.
    // So capital digits are refused as well.
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    bool ok = hex.size() % 2 == 0;
    for (std::size_t i = 0; ok && i + 1 < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        // 3f gives 3 * 16 + 15 = 63. A bad digit ends the loop, and the bytes gathered so far are
        // cleared below, so bad input and empty input both give an empty vector.
        ok = hi >= 0 && hi < 16 && lo >= 0 && lo < 16;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    if (!ok) bytes.clear();
    return bytes;
}

void WebRuns::Arrived(const std::string& hex) { arrived = FromHex(hex); }

void WebRuns::Said(const std::string& line) {
    if (keeper) keeper->Notice(line);
}

void WebRuns::Step(GameSession& session, float realSeconds, InputSnapshot& input) {
    if (!keeper) {
        session.Step(realSeconds, input);
        return;
    }
    // While a replay is watched the live session is not stepped, and a run that has arrived waits
    // until watching ends.
    if (keeper->Watching()) {
        keeper->Step(realSeconds, input);
        return;
    }
    // A link's run is opened between frames, never inside a step.
    if (arrived) {
        std::vector<std::uint8_t> bytes = std::move(*arrived);
        // Moving the bytes out leaves the optional engaged, so without this the next frame would
        // open an empty run.
        arrived.reset();
        keeper->OpenShared(bytes, true);
        if (keeper->Watching()) return;
    }
    session.Step(realSeconds, input);
    keeper->AfterStep();
}

GameSession& WebRuns::Shown(GameSession& live) { return keeper ? keeper->Shown(live) : live; }

std::string WebRuns::DebugJson() const {
    std::string json = std::string("{\"watching\":") + Json::Bool(Watching());
    json += ",\"verdict\":" + Json::Quote(keeper ? keeper->LastVerdict() : std::string());
    json += std::string(",\"kept\":") + Json::Bool(keeper && keeper->LastRun().has_value());
    json += ",\"daily\":" + Json::Quote(keeper ? keeper->DailyLine() : std::string());
    if (keeper && keeper->LastRun()) json += ",\"keptDaily\":" + std::to_string(keeper->LastRun()->dailyDate);
    json += ",\"parMs\":" + Json::Fixed(parMs, 2);
    if (keeper && keeper->Watching()) {
        // Playback is called on a non-const keeper, hence the cast in this const method. It is
        // asked for just while watching, when there is a position to report.
        RunPlayback* p = const_cast<ReplayKeeper&>(*keeper).Playback();
        json += ",\"position\":" + Json::Fixed(p->Position(), 3) + ",\"length\":" + Json::Fixed(p->Length(), 3) +
                ",\"finished\":" + Json::Bool(p->Finished());
    }
    return json + "}";
}
