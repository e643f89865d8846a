#pragma once
// Looking at a running game from outside: the scene dumps the desktop's
// --dump-scene and the simulator's --dump write, and (in DebugView.cpp)
// GameSession::DebugJson, the state the end-to-end tests and the web page's
// debug hook read. Both walk the same objects and say the same things about
// each; only the layout differs.

#include <iosfwd>

class Scene;

enum class SceneDumpStyle {
    // Indented text, one object per line: name, active flag, world position,
    // and what it carries (behaviour types, sprite draw order and size, world
    // and UI texts; names and texts quoted as JSON strings, so a line break in
    // a label stays on its line). Headed by the frame, the time and the count.
    Text,
    // JSON lines, one per object in hierarchy order: its path of names, id,
    // depth, active flags, world position, rotation and scale, and what it
    // shows: a sprite (cache key, draw order, tint, mirroring), a world text
    // (text, draw order) or a UI label (text).
    JsonLines,
};

void DumpScene(const Scene& scene, std::ostream& out, SceneDumpStyle style);
