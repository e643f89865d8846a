#pragma once
// What the web host runs: the composed game, or a placeholder page before
// there is one. The host owns the browser side (canvas, input, pause, audio
// unlock, storage); the app owns the scene and draws it.
//
// Per frame, only while the page has the player's attention:
//   Step(dt, input)  one scene step of the real frame time in seconds and
//                    this frame's input snapshot (a frame longer than
//                    FrameSteps::MaxStep is several steps, the presses and
//                    releases in the first);
// and on every animation frame in which the canvas can be drawn:
//   Render(w, h, paused)  draw the current picture into the canvas's pixels,
//                         under the "Paused" overlay while the host waits
//                         for the player's tap.

#include <string>

#include "platform/core/InputSnapshot.h"

class WebApp {
public:
    virtual ~WebApp() = default;
    virtual void Step(float hostDelta, const InputSnapshot& input) = 0;
    virtual void Render(int width, int height, bool paused) = 0;
    // The browser gave back a lost WebGL context: everything uploaded before
    // is gone and must be made again before the next Render.
    virtual void ContextRestored() {}
    // A JSON object describing the game for the page's debug hook and the
    // end-to-end test: state, room, hero position, stored best room.
    virtual std::string DebugJson() const { return "{}"; }
};
