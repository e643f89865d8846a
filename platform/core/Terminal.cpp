/*
 * Holds one program name for the whole process and puts it before each message sent to standard
 * error.
 */
#include "platform/core/Terminal.h"

#include <cstdio>

namespace {
std::string& Name() {
    static std::string name = "mossglade";
    return name;
}
}  // namespace

void Terminal::SetProgram(std::string_view name) { Name() = std::string(name); }

const std::string& Terminal::Program() { return Name(); }

std::string Terminal::Headed(std::string_view message) { return Name() + ": " + std::string(message); }

void Terminal::Say(std::string_view message) {
    // Built whole, line break included, so one write carries it.
    const std::string line = Headed(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
