#pragma once
// Takes a running game to one of its still screens and leaves it there, for
// the measuring scripts (how much processor a screen burns while the player
// only looks at it) and the tests that a still screen is not drawn again.
// The game is driven the way a player would drive it where that is quick
// (buttons pressed, a run started, the pause asked for) and by a shortcut
// where it is not: the room's enemies fall as they appear so the draft
// opens, the hero takes a fatal blow so the end panel shows, a power-up's
// counter is set so petals or the second sprout are there when he falls.
//
//   ScreenHold hold("end-petals");      // ScreenHold::Known(name) first
//   each frame, before the step:  hold.Drive(session);
//   hold.Reached()                      // the screen is up (it may still settle)
//
// Screens: "title", "settings" (from the title), "pause", "quit" (the pause
// panel's question), "draft", "end" (a lost run), "end-petals" (three petals
// orbit the fallen hero), "end-sprout" (the second sprout beside him).

#include <string>
#include <string_view>

class GameSession;

class ScreenHold {
public:
    explicit ScreenHold(std::string_view screen) : name(screen) {}

    static bool Known(std::string_view screen);
    // The names, comma-separated, for messages.
    static const char* Names();

    void Drive(GameSession& session);
    bool Reached() const { return reached; }
    const std::string& Name() const { return name; }

private:
    std::string name;
    int frame = 0;
    bool reached = false;
};
