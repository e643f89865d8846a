/*
 * Appends a dimming rectangle and two centred lines of text to a draw list that already holds the
 * frame. The order of the calls matters, since the words must come after the rectangle to stay
 * bright.
 */
#include "platform/render/PauseOverlay.h"

#include <algorithm>

#include "platform/render/DrawList.h"
#include "platform/render/ScreenText.h"
#include "platform/text/FontLibrary.h"

namespace {

constexpr Rgba Dim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Rgba TitleColor{1.0f, 0.97f, 0.88f, 1.0f};  // the arena's cream
// Sizes follow the shorter side, so the words fit a phone held either way.
constexpr float TitleFraction = 0.12f;
constexpr float HintFraction = 0.045f;

}  // namespace

void PauseOverlay::Add(DrawList& list, FontLibrary& fonts) {
    auto w = static_cast<float>(list.TargetWidth());
    auto h = static_cast<float>(list.TargetHeight());
    // A target without area has no room for text, and the sizes below derive from it.
    if (w <= 0.0f || h <= 0.0f) return;
    list.AddRect(DrawList::White(), 0.0f, 0.0f, w, h, {}, Dim);

    float side = std::min(w, h);
    TextSettings title;
    title.pixelSize = ClampPixelSize(static_cast<int>(side * TitleFraction));
    title.style = FontStyle::Bold;
    title.alignment = TextAnchor::MiddleCenter;
    title.horizontalOverflow = HorizontalOverflow::Overflow;
    title.verticalOverflow = VerticalOverflow::Overflow;
    // "Paused" just above the middle, the hint just below it.
    auto titleSize = static_cast<float>(title.pixelSize);
    title.boxSize = {w, titleSize * 1.4f};
    ScreenText::Add(list, fonts, "Paused", title, {0.0f, h * 0.5f}, TitleColor);

    // Copied from the title to keep its overflow settings.
    TextSettings hint = title;
    hint.pixelSize = ClampPixelSize(static_cast<int>(side * HintFraction));
    hint.style = FontStyle::Normal;
    hint.alignment = TextAnchor::UpperCenter;
    // The box rises from the bottom edge and its top is a fifth of the title's size below the
    // middle. At 1280 x 720 the title is 86 pixels, so the hint starts about 17 below the middle.
    hint.boxSize = {w, h * 0.5f - titleSize * 0.2f};
    ScreenText::Add(list, fonts, "Click, tap or press a key to play on", hint, {0.0f, 0.0f}, TitleColor);
}
