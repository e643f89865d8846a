#pragma once
// Turns the browser's stream of touch events into one phase per finger per
// frame, the way the game reads touches (Began, Moved, Stationary, Ended,
// Canceled).
//
// Events that would need two phases in one frame are split across frames: a
// tap shorter than a frame shows Began this frame and Ended the next (so the
// widgets see both the press and the release), and a finger id the browser
// reuses right after a lift shows Ended first and Began the next frame. Once
// one event of a finger waits, every later event of that finger waits with it,
// so its story stays in order; other fingers are not held up.
//
// Pure bookkeeping with no browser in it, so it can be tested headless.

#include <algorithm>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/InputSnapshot.h"

class TouchPhases {
public:
    enum class Kind { Start, Move, End, Cancel };

    void Add(Kind kind, int id, Vec2 position) { queued.push_back({kind, id, position}); }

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
        int id;
        Vec2 position;
    };
    struct Finger {
        int id;
        Vec2 position;
        TouchPhase phase;
    };

    static bool IsOver(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

    void Apply() {
        std::vector<Event> later;
        std::vector<int> waiting;
        for (const Event& e : queued) {
            if (std::find(waiting.begin(), waiting.end(), e.id) != waiting.end()) {
                later.push_back(e);
                continue;
            }
            auto it = std::find_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.id == e.id; });
            bool known = it != fingers.end();
            switch (e.kind) {
                case Kind::Start:
                    if (!known) {
                        fingers.push_back({e.id, e.position, TouchPhase::Began});
                    } else if (IsOver(it->phase)) {
                        waiting.push_back(e.id);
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
                        waiting.push_back(e.id);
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
