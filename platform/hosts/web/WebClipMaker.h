#pragma once
// The page's sound clips, made in the page instead of downloaded: the game's
// synthesiser (the code tools/make_sounds writes the desktop's files with)
// runs here once the first frame is up, one clip a frame so no frame stalls,
// and the finished set goes to the game in one go. Sound waits for the
// player's first touch anyway, which comes later than this.
//
// Each clip goes through the files' 16-bit format (SoundClips::Synthesise), so
// the page plays the desktop's samples; DebugJson() gives each clip's name, rate,
// length and an FNV-1a hash of its 16-bit samples, which the e2e test checks
// against the files.

#include <cstdint>
#include <string>

#include "platform/compose/GameComposition.h"

class GameSession;

class WebClipMaker {
public:
    // Makes the next clip; after the last, hands them all to `session`.
    [[gnu::noinline]] void Step(GameSession& session);  // (not inlined: see WebHost::Frame)
    bool Done() const { return handedOver; }

    // {"made": n, "of": 7, "ms": time spent, "clips": [{"name", "rate", "frames", "fnv1a"}, ...]}
    std::string DebugJson() const;

    // FNV-1a (32 bits) over the clip's samples as little-endian 16-bit values.
    static std::uint32_t Hash16(const AudioClip& clip);

private:
    SoundClips clips;
    std::size_t next = 0;
    bool handedOver = false;
    double milliseconds = 0.0;
};
