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

#include <cstdint>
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

    void Open(GameSession& session, std::shared_ptr<FontLibrary> fonts);
    // Before the session goes.
    void Close() { keeper.reset(); }
    void Step(GameSession& session, float realSeconds, InputSnapshot& input);
    GameSession& Shown(GameSession& live);
    bool Watching() const { return keeper && keeper->Watching(); }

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
    std::optional<std::vector<std::uint8_t>> arrived;
    bool arrivedDamaged = false;
};
