#pragma once
// When the web page steps the game: the same focus-and-pause rule as the
// desktop window.
//
// The player is away while the tab is hidden, the window lost focus, or the
// page covers the game (a phone held upright shows the "turn your phone"
// hint). Going away stops stepping at once and the host releases every finger
// and key. Wake() ends the wait once the player is back; the host calls it as
// soon as he is, since a run in play paused itself (its panel waits for
// "Resume", so nobody is hit by an enemy before their thumb is back on the
// glass) and nothing else runs.

class WebPause {
public:
    // Each returns true when this change sent the player away (the host then
    // releases the input).
    bool SetHidden(bool value) { return Set(hidden, value); }
    bool SetBlurred(bool value) { return Set(blurred, value); }
    bool SetCovered(bool value) { return Set(covered, value); }

    // A tap on the overlay: resumes only when the player is back.
    bool Wake() {
        if (Away() || !waiting) return false;
        waiting = false;
        return true;
    }

    // The game has taken its first step. Before that there is nothing to
    // protect: a page opened upright or in a background tab starts as soon as
    // the player is there, without a "Paused" overlay.
    void MarkStarted() { started = true; }

    bool Away() const { return hidden || blurred || covered; }
    bool Stepping() const { return !Away() && !waiting; }
    bool ShowsOverlay() const { return waiting; }
    bool Hidden() const { return hidden; }
    bool Blurred() const { return blurred; }
    bool Covered() const { return covered; }

private:
    bool Set(bool& flag, bool value) {
        bool wasAway = Away();
        flag = value;
        if (Away() && started) waiting = true;
        return !wasAway && Away();
    }

    bool hidden = false;
    bool blurred = false;
    bool covered = false;
    bool waiting = false;
    bool started = false;
};
