#include "platform/hosts/web/WebVibration.h"

#include <emscripten/emscripten.h>

#include <algorithm>

// A page may refuse (no user gesture yet, a frame without permission): that
// is silence, never an error.
EM_JS(int, mg_can_vibrate, (), { return (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') ? 1 : 0; });
EM_JS(void, mg_vibrate, (int ms), {
    try { navigator.vibrate(ms); } catch (e) {}
});

WebVibration::WebVibration() : able(mg_can_vibrate() != 0) {}

void WebVibration::Pulse(int milliseconds) {
    if (able) mg_vibrate(std::clamp(milliseconds, 1, MaxPulseMs));
}
