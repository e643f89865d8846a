#include "platform/hosts/web/WebCanvas.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

WebCanvas::WebCanvas(const char* canvasSelector) : selector(canvasSelector) {}

WebCanvas::~WebCanvas() {
    if (context > 0) emscripten_webgl_destroy_context(context);
}

bool WebCanvas::CreateContext() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = false;
    attributes.preserveDrawingBuffer = false;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    // The renderer draws with WebGL 1's core alone. Turning on every extension
    // the browser offers (the default) asks for each in turn, a third of the
    // page's start on a software-drawn phone browser.
    attributes.enableExtensionsByDefault = false;
    context = emscripten_webgl_create_context(selector, &attributes);
    if (context <= 0) return false;
    emscripten_webgl_make_context_current(context);
    emscripten_set_webglcontextlost_callback(selector, this, false,
        &WebCanvas::OnContextLost);
    emscripten_set_webglcontextrestored_callback(selector, this, false,
        &WebCanvas::OnContextRestored);
    // The page makes the context before the game has started (shell/index.html),
    // so it may have been lost before anyone listened.
    contextLost = emscripten_is_webgl_context_lost(context) != 0;
    return true;
}

bool WebCanvas::Resize() {
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size(selector, &cssWidth, &cssHeight);
    double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio > 0.0) || !std::isfinite(ratio)) ratio = 1.0;
    ratio = std::min(ratio, MaxPixelRatio);
    int w = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    pixelRatio = ratio;
    if (w == width && h == height) return false;
    width = w;
    height = h;
    emscripten_set_canvas_element_size(selector, width, height);
    return true;
}

int WebCanvas::OnContextLost(int, const void*, void* user) {
    static_cast<WebCanvas*>(user)->contextLost = true;
    return true;  // preventDefault: we want the context back
}

int WebCanvas::OnContextRestored(int, const void*, void* user) {
    auto& self = *static_cast<WebCanvas*>(user);
    self.contextLost = false;
    ++self.restoredCount;
    return true;
}
