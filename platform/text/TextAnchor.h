#pragma once
// Where a text block sits in its box: upper, middle or lower, by left, centre
// or right. The game's labels are mostly MiddleCenter; draft card descriptions
// are UpperCenter and the coin counter is MiddleRight.

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Upper, Middle, Lower };

constexpr HorizontalAlign HorizontalOf(TextAnchor a) {
    return static_cast<HorizontalAlign>(static_cast<int>(a) % 3);
}
constexpr VerticalAlign VerticalOf(TextAnchor a) { return static_cast<VerticalAlign>(static_cast<int>(a) / 3); }

// Lines wider than the box: wrap them at its width, or let them run past it.
enum class HorizontalOverflow { Wrap, Overflow };
// Lines that do not fit the box height: leave them out, or draw them anyway.
enum class VerticalOverflow { Truncate, Overflow };
