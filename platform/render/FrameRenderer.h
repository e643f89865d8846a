#pragma once
// What draws a finished frame on a device: the game session builds the frame's
// draw list and hands it here. The OpenGL ES 2 / WebGL 1 renderer is the one a
// window or canvas has; headless sessions (tests, the simulator) have none and
// only build the list.

#include <cstdint>
#include <vector>

class DrawList;

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;

    // Clears and draws `list` over a viewport of width × height pixels.
    virtual void Render(DrawList& list, int width, int height) = 0;
    // Draw calls issued by the last Render.
    virtual int LastDrawCalls() const = 0;
    // The picture just drawn, RGBA8 rows bottom-up, alpha opaque.
    virtual std::vector<std::uint8_t> ReadPixels(int width, int height) const = 0;
    // The device took everything this renderer made (a lost WebGL context):
    // forget it without freeing it, since freeing names of a dead context on
    // a new one is an error. The renderer is only destroyed after this.
    virtual void Abandon() {}
};
