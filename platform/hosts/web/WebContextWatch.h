#pragma once
// How long the page waits for a lost WebGL context to come back.
//
// The browser may take the GPU away (a driver reset, a phone short of memory)
// and usually gives it back at once. When it has not after GiveUpMs, it is not
// coming: the host pauses the game (the same pause as going away) and the page
// offers a reload. Should the context come back after all, the offer goes and
// the game waits behind "Paused" for a tap, as after any time away.

class WebContextWatch {
public:
    static constexpr double GiveUpMs = 2000.0;

    enum class Change {
        None,
        GaveUp,  // lost for GiveUpMs: pause and offer a reload
        Back,    // restored after giving up: withdraw the offer
    };

    // Once a frame: whether the context is lost now, and the time in ms.
    Change Update(bool lost, double nowMs) {
        if (!lost) {
            lostSince = -1.0;
            if (!gaveUp) return Change::None;
            gaveUp = false;
            return Change::Back;
        }
        if (lostSince < 0.0) lostSince = nowMs;
        if (gaveUp || nowMs - lostSince < GiveUpMs) return Change::None;
        gaveUp = true;
        return Change::GaveUp;
    }

    bool GaveUp() const { return gaveUp; }

private:
    double lostSince = -1.0;
    bool gaveUp = false;
};
