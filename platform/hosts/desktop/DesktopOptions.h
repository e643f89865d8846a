#pragma once
// The desktop game's command line. A player starts `mossglade` with no flags;
// the flags exist for automated runs (the CI smoke test under Xvfb) and for
// trying the game in odd conditions.
//
//   --size WxH              window size in screen coordinates (default 1280x720)
//   --fullscreen            start in desktop fullscreen
//   --frames N              quit after N presented frames
//   --step SECONDS          step the scene by this fixed delta instead of the
//                           real frame time (repeatable automated runs)
//   --screenshot PATH[@F]   save frame F as a PNG (default: the last frame of
//                           --frames); repeatable
//   --click X,Y@F[-G]       press the left mouse button at frame F and release
//                           it at F+1 (or hold it until frame G), as real SDL
//                           events; X and Y are window coordinates from the
//                           top-left, or percentages of the window
//                           ("50%,62%"); repeatable
//   --click-text LABEL@F[-G] the same click on the centre of the visible UI
//                           label whose text is LABEL ("PLAY@40")
//   --keys KEY@F-G,...      hold KEY from frame F and let go at frame G, as
//                           real SDL key events; KEY is an SDL key name ("d",
//                           "Left", "Space", "F11"); repeatable
//   --blur F                the window loses focus at frame F and gets it back
//                           at F+1 (the pause overlay); repeatable
//   --resize-storm N        resize the window every frame for N frames, to
//                           sizes from 1x1 up (a window manager gone wild)
//   --seed N                seed the shared random source and default seeds
//   --hold SCREEN           take the game to a still screen and leave it
//                           there (ScreenHold: "title", "end-petals", ...),
//                           for measuring what an idle screen costs
//   --dump-scene PATH[@F]   write the scene tree as text at frame F (default:
//                           the last frame)
//   --replay FILE           check a kept run and play it again, then the title
//   --data-dir DIR          keep the saved progress in DIR instead of the
//                           user's data folder
//   --assets-dir DIR        read the game's data (its sounds/ folder) from DIR
//                           instead of the one found beside the program
//                           (DataPaths)
//   --sounds DIR            read the sound clips from DIR instead of the
//                           data folder's sounds/
//   --font-dir DIR          look for the font only in DIR
//   --stats                 print start-up time, the sound clips loaded, draw
//                           calls, renderer time, peak memory and the game's
//                           state (JSON)
//   --help, --version
//
// Every "--flag VALUE" may also be written "--flag=VALUE"; a flag without a
// value given one ("--stats=1") is an error.
//
// Every frame number, and every count of frames, runs from 0 to MaxFrame (a
// year and more at 60 frames a second), so a frame after it never overflows.
// Parse() never exits or throws: a bad flag gives false and a message.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DesktopOptions {
    struct Shot {
        std::string path;
        std::int64_t frame = -1;  // -1: the last frame
    };
    struct Click {
        float x = 0.0f;
        float y = 0.0f;
        bool percent = false;
        std::string label;  // set: click the centre of the label with this text
        std::int64_t frame = 0;
        std::int64_t release = 1;  // after frame
    };

    struct KeyHold {
        std::string key;  // an SDL key name, resolved by the host
        std::int64_t down = 0;
        std::int64_t up = 1;  // after down
    };

    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::int64_t frames = -1;  // -1: run until the window closes
    float fixedStep = 0.0f;    // 0: real frame time
    std::vector<Shot> screenshots;
    std::vector<Click> clicks;
    std::vector<KeyHold> keys;
    std::vector<std::int64_t> blurs;
    std::int64_t resizeStorm = 0;
    std::optional<std::uint64_t> seed;
    std::string hold;  // empty: play as usual
    std::optional<Shot> dumpScene;
    std::string dataDir;
    std::string replayPath;  // --replay: a kept run to check and play at the start
    std::string soundsDir;
    std::string assetsDir;
    std::string fontDir;
    bool stats = false;
    bool bot = false;  // --bot: a bot plays (SessionBot), for kill tests
    bool help = false;
    bool version = false;

    static constexpr int MaxWindowSide = 16384;
    static constexpr float MaxFixedStep = 1.0f;
    static constexpr std::int64_t MaxFrame = 2'000'000'000;

    static bool Parse(const std::vector<std::string>& args, DesktopOptions& out, std::string& error);
    static const char* Usage();
};
