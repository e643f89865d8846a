#pragma once
// The host's pause screen, drawn over the frozen frame when the window comes
// back after losing the player's attention: the picture dimmed, "Paused" in
// the middle and a hint underneath. The game's own states know nothing of it.

class DrawList;
class FontLibrary;

class PauseOverlay {
public:
    static void Add(DrawList& list, FontLibrary& fonts);
};
