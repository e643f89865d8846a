#pragma once
// Turns a host's stream of touch events into one phase per finger per frame,
// the way the game reads touches (Began, Moved, Stationary, Ended, Canceled).
// The desktop feeds it from SDL's finger events, the web page from the
// browser's touch events.
//
// Events that would need two phases in one frame are split across frames: a
// tap shorter than a frame shows Began this frame and Ended the next (so the
// widgets see both the press and the release), and a finger the device names
// again right after its lift shows Ended first and Began the next frame. Once
// one event of a finger waits, every later event of that finger waits with it,
// so its story stays in order; other fingers are not held up.
//
// Finger ids. Devices name fingers their own way: SDL gives each touch device
// a 64-bit id and each finger on it a 64-bit id (any value, negative ones
// too); the browser gives each touch one small identifier. A host hands both
// parts over as they are (FingerKey; the browser's device is 0), and the game
// sees the same ids on every host: a finger that goes down takes the lowest
// number from 0 up that no finger in this frame's touches holds. A finger
// keeps its number until the frame that reports its end, so the number is free
// again from the next frame on. Game ids are therefore never negative (the
// joystick keeps -1 for the mouse) and stay small.
//
// Pure bookkeeping with no device in it, so it can be tested headless.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/InputSnapshot.h"

// A finger as its device names it.
struct FingerKey {
    std::int64_t device = 0;
    std::int64_t finger = 0;
    bool operator==(const FingerKey&) const = default;
};

class TouchPhases {
public:
    enum class Kind { Start, Move, End, Cancel };

    void Add(Kind kind, FingerKey key, Vec2 position) { queued.push_back({kind, key, position}); }

    // This frame's touches, in the order the fingers went down.
    void Build(std::vector<Touch>& out) {
        Apply();
        out.clear();
        for (const Finger& f : fingers) out.push_back({f.id, f.phase, f.position});
        // What ended this frame is gone next frame; the rest rests until it moves.
        std::erase_if(fingers, [](const Finger& f) { return IsOver(f.phase); });
        for (Finger& f : fingers) f.phase = TouchPhase::Stationary;
    }

    // The player's attention went elsewhere: every finger the game has seen is
    // cancelled in the next Build; fingers put down since the last Build were
    // never seen and are dropped with every queued event. Later events of a
    // cancelled finger are ignored.
    void CancelAll() {
        queued.clear();
        for (Finger& f : fingers) f.phase = TouchPhase::Canceled;
    }

    std::size_t FingerCount() const { return fingers.size(); }

private:
    struct Event {
        Kind kind;
        FingerKey key;
        Vec2 position;
    };
    struct Finger {
        FingerKey key;
        int id;  // the game's
        Vec2 position;
        TouchPhase phase;
    };

    static bool IsOver(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

    int FreeId() const {
        for (int id = 0;; ++id)
            if (std::none_of(fingers.begin(), fingers.end(), [id](const Finger& f) { return f.id == id; })) return id;
    }

    void Apply() {
        std::vector<Event> later;
        std::vector<FingerKey> waiting;
        for (const Event& e : queued) {
            if (std::find(waiting.begin(), waiting.end(), e.key) != waiting.end()) {
                later.push_back(e);
                continue;
            }
            auto it = std::find_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.key == e.key; });
            bool known = it != fingers.end();
            switch (e.kind) {
                case Kind::Start:
                    if (!known) {
                        fingers.push_back({e.key, FreeId(), e.position, TouchPhase::Began});
                    } else if (IsOver(it->phase)) {
                        waiting.push_back(e.key);
                        later.push_back(e);
                    } else {
                        it->position = e.position;
                    }
                    break;
                case Kind::Move:
                    if (!known || IsOver(it->phase)) break;
                    it->position = e.position;
                    if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
                    break;
                case Kind::End:
                case Kind::Cancel:
                    if (!known || IsOver(it->phase)) break;
                    if (it->phase == TouchPhase::Began) {
                        waiting.push_back(e.key);
                        later.push_back(e);
                        break;
                    }
                    it->position = e.position;
                    it->phase = e.kind == Kind::End ? TouchPhase::Ended : TouchPhase::Canceled;
                    break;
            }
        }
        queued = std::move(later);
    }

    std::vector<Event> queued;
    std::vector<Finger> fingers;
};
