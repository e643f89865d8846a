#pragma once
// Turns a host's mouse events into what the game reads per frame: where the
// pointer is, whether the primary button is held, and at most one press or
// release. The desktop feeds it from SDL's mouse events, the web page from the
// browser's.
//
// A click shorter than a frame shows as a press this frame and the release
// the next, so the widgets see both. Each edge is reported where it
// happened: whatever came after it waits for the next frame.
//
// When the game loses the player's attention (another window, a hidden tab)
// with the button held, the button is let go away from every widget: the
// release that would have come while another window had focus never reaches
// the game, and a press on PLAY cut short by switching away is not a click on
// PLAY. The next move puts the pointer back where it really is.
//
// Pure bookkeeping with no device in it, so it can be tested headless.

#include <deque>

#include "platform/core/Math.h"
#include "platform/core/InputSnapshot.h"

class MouseEdges {
public:
    // Where the pointer is said to be after a release on focus loss.
    static constexpr Vec2 OffScreen{-100000.0f, -100000.0f};

    void Move(Vec2 at) { Queue(Kind::Move, at); }
    void Press(Vec2 at) { Queue(Kind::Press, at); }
    void Release(Vec2 at) { Queue(Kind::Release, at); }

    // The player's attention went elsewhere: queued events are dropped (a
    // press the game never saw is no press), and a held button is let go off
    // screen in the next Build.
    void ReleaseAll() {
        queued.clear();
        releaseRequested = held;
    }

    // This frame's mouse: position, held button, at most one edge; the
    // pointer counts as present once any mouse event has come.
    void Build(InputSnapshot& out) {
        out.mouseDown = false;
        out.mouseUp = false;
        if (releaseRequested) {
            releaseRequested = false;
            held = false;
            position = OffScreen;
            out.mouseUp = true;
        } else {
            bool edge = false;
            while (!queued.empty()) {
                const Event e = queued.front();
                // After this frame's edge everything waits, so the edge is
                // reported where it happened.
                if (edge) break;
                if (e.kind != Kind::Move) {
                    bool press = e.kind == Kind::Press;
                    if (press != held) {  // a repeat of the state we are in changes nothing
                        edge = true;
                        held = press;
                        (press ? out.mouseDown : out.mouseUp) = true;
                    }
                }
                position = e.position;
                queued.pop_front();
            }
        }
        out.mouseHeld = held;
        out.mousePosition = position;
        out.mousePresent = seen;
    }

    bool Held() const { return held; }

private:
    enum class Kind { Move, Press, Release };
    struct Event {
        Kind kind;
        Vec2 position;
    };

    void Queue(Kind kind, Vec2 at) {
        seen = true;
        queued.push_back({kind, at});
    }

    std::deque<Event> queued;
    Vec2 position{};
    bool held = false;
    bool seen = false;
    bool releaseRequested = false;
};
