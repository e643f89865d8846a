#pragma once
// The web page's side of kept runs (ReplayKeeper does the rest, as on the
// desktop): every frame of the player's session goes through Step, so the
// session is recorded and a replay can take the canvas. "Share run" packs the
// record with the browser's CompressionStream into a link to this very page
// (the record in the fragment, so nothing is ever sent anywhere) and hands it
// to navigator.share, or copies it with a notice; a record whose link would
// pass MaxLinkCharacters is shared (or downloaded) as a .mossglade-run file
// instead, and the notice says so. A page opened with such a link unpacks it
// (DecompressionStream), checks it and plays it.
//
// "Daily garden" puts a fresh session seeded from the date in the host's
// place (ReplayKeeper::StartDaily, as on the desktop). The bot's par for the
// day is played in the page, headless, once the page has settled after its
// first frames (Settled), never before the first frame is up; it is kept for
// the day like the player's best.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/compose/ReplayKeeper.h"

class FontLibrary;
class GameSession;
struct InputSnapshot;

class WebRuns {
public:
    static constexpr int MaxLinkCharacters = 2000;

    // `session` is the host's: a daily garden replaces it in place, calling
    // `replacing(true)` just before the old one goes and `replacing(false)`
    // once the new one is made.
    void Open(std::unique_ptr<GameSession>& session, std::shared_ptr<FontLibrary> fonts,
              std::function<void(bool before)> replacing);
    // The page is up and has nothing more to do at start (its sounds are
    // made): the day's par may be played now, if it is not kept yet.
    [[gnu::noinline]] void Settled();  // (not inlined: see WebHost::Frame)
    // Before the session goes.
    void Close() { keeper.reset(); }
    [[gnu::noinline]] void Step(GameSession& session, float realSeconds, InputSnapshot& input);
    GameSession& Shown(GameSession& live);
    bool Watching() const { return keeper && keeper->Watching(); }
    RunPlayback* Playback() { return keeper ? keeper->Playback() : nullptr; }

    // From the page: a link's record, unpacked (hex), or empty when the link
    // could not be unpacked; what came of a share.
    void Arrived(const std::string& hex);
    void Said(const std::string& line);

    // Bytes from hex text (nothing for text that is not).
    static std::vector<std::uint8_t> FromHex(const std::string& hex);

    // For the page's debug hook: watching, the last verdict.
    std::string DebugJson() const;

private:
    std::unique_ptr<ReplayKeeper> keeper;
    std::unique_ptr<GameSession>* session = nullptr;
    std::function<void(bool)> onReplace;
    bool settled = false;
    double parMs = -1.0;  // how long the day's par took in the page (-1: not played here)
    std::optional<std::vector<std::uint8_t>> arrived;
    bool arrivedDamaged = false;
};
