#pragma once
// Messages for the person at the terminal: one line on standard error,
// headed by the program's name ("mossglade: no audio device (...); playing
// silently"). Every message the game or its tools print goes through here,
// so they all read alike and a test can catch them in one place.

#include <string>
#include <string_view>

namespace Terminal {

// The name that heads each line: "mossglade" unless a tool says otherwise.
void SetProgram(std::string_view name);
const std::string& Program();

// "<program>: <message>", as Say prints it (without the line break).
std::string Headed(std::string_view message);

// Prints the message as one line on standard error.
void Say(std::string_view message);

}  // namespace Terminal
