#pragma once
// The check every file the game or its tools are asked to write (a
// screenshot, a scene dump, a trace, a replay record) passes before anything
// is run: the path must name a regular file, a file that can be made in an
// existing folder, or a character device (/dev/null, a terminal). A FIFO would
// hang the writer until someone reads it, and a folder, socket or disk device
// is never what was meant, so each is refused at once with a message instead
// of being waited on.
//
//   if (std::string why = OutputPathProblem(path); !why.empty()) { Say(why); return 2; }

#include <filesystem>
#include <string>

// "" when `path` may be written; otherwise a message naming the path and why
// ("... is a FIFO, not a regular file"). A symlink is judged by what it names.
std::string OutputPathProblem(const std::filesystem::path& path);
