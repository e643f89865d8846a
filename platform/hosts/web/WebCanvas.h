#pragma once
// The page's canvas and its WebGL 1 context (the OpenGL ES 2 renderer draws
// into it, as into the desktop window).
//
// The canvas fills the viewport (the page's CSS); its backing store follows
// the CSS size times the device's pixel ratio, so a phone draws every physical
// pixel. The ratio is capped at MaxPixelRatio: past that the extra pixels cost
// fill rate nobody can see.

class WebCanvas {
public:
    static constexpr double MaxPixelRatio = 3.0;

    explicit WebCanvas(const char* selector);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // WebGL 1, no alpha (the page never shows through), no antialiasing (pixel
    // art), no depth or stencil. False when the browser has no WebGL.
    bool CreateContext();
    // Re-measures the canvas; true when its pixel size changed.
    bool Resize();

    const char* Selector() const { return selector; }
    int Width() const { return width; }
    int Height() const { return height; }
    double PixelRatio() const { return pixelRatio; }
    // The browser took the GPU away (driver reset, too many contexts); drawing
    // stops until it gives it back.
    bool ContextLost() const { return contextLost; }
    int RestoredCount() const { return restoredCount; }

private:
    static int OnContextLost(int eventType, const void* reserved, void* user);
    static int OnContextRestored(int eventType, const void* reserved, void* user);

    const char* selector;
    int context = 0;
    int width = 0;
    int height = 0;
    double pixelRatio = 1.0;
    bool contextLost = false;
    int restoredCount = 0;
};
