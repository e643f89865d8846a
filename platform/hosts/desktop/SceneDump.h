#pragma once
// The scene as indented text, one object per line: name, active flag, world
// position, and what it carries (behaviour types, sprite draw order and size,
// world and UI texts; names and texts quoted and escaped as JSON strings, so
// a line break in a label stays on its line). For automated runs
// (`--dump-scene`) and for looking at what the game built without a debugger.

#include <iosfwd>

class Scene;

void DumpScene(const Scene& scene, std::ostream& out);
