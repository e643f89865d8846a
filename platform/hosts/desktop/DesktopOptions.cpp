/*
 * Turns the argument list into a filled DesktopOptions, or into false and one message for the
 * first thing found wrong. Parse walks the flags in order, and small helpers split and range-check
 * values such as PATH@F, X,Y@F-G and KEY@F-G. Most helpers answer only yes or no, and Parse words
 * the message, quoting the value as typed. Nothing is opened or looked up here: paths, key names,
 * labels and screen names go on as text. After a false result the options may be partly filled.
 */
#include "platform/hosts/desktop/DesktopOptions.h"

#include <string_view>

#include "platform/core/CommandLine.h"

namespace {

// A frame number (or a count of frames) from 0 to MaxFrame.
bool ParseFrame(std::string_view s, std::int64_t& out) {
    return CommandLine::Int(s, out) && out >= 0 && out <= DesktopOptions::MaxFrame;
}

// One leading minus counts as part of the number, so 'a.png@-5' is refused as a bad frame and not
// taken for a file of that name. Empty text and a lone '-' are not numbers.
bool AllDigits(std::string_view s) {
    if (!s.empty() && s[0] == '-') s.remove_prefix(1);
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

const std::string& FrameRange() {
    // Built on the first call and kept from then on, so the reference stays valid; it reads 'from
    // 0 to 2000000000'.
    static const std::string text = "from 0 to " + std::to_string(DesktopOptions::MaxFrame);
    return text;
}

// "PATH@F" or "PATH": splits at the last '@' when what follows is a number.
bool SplitFrame(std::string_view s, std::string& path, std::int64_t& frame, std::string& error) {
    frame = -1;
    auto at = s.rfind('@');
    if (at != std::string_view::npos && AllDigits(s.substr(at + 1))) {
        if (!ParseFrame(s.substr(at + 1), frame)) {
            error = "the frame number '" + std::string(s.substr(at + 1)) + "' is not " + FrameRange();
            frame = -1;
            return false;
        }
        s = s.substr(0, at);
    }
    // Tested after the cut, so it catches '@12', a frame with no path, as well as an empty value.
    if (s.empty()) {
        error = "missing file path";
        return false;
    }
    path = std::string(s);
    return true;
}

// "F" (press at F, release at F + 1) or "F-G" (hold from F, release at G > F).
bool ParsePressFrames(std::string_view s, std::int64_t& press, std::int64_t& release) {
    // The search starts at the second character so that a leading minus is not taken for the dash
    // of a range: '-5' goes whole to ParseFrame, which refuses it as below 0.
    auto dash = s.find('-', 1);
    if (dash == std::string_view::npos) {
        if (!ParseFrame(s, press)) return false;
        release = press + 1;
        return true;
    }
    // '40-60' holds from 40 to 60, while '40-40' is refused, so an accepted press lasts at least
    // one frame.
    return ParseFrame(s.substr(0, dash), press) && ParseFrame(s.substr(dash + 1), release) && release > press;
}

bool ParseCoordinate(std::string_view s, float& value, bool& percent) {
    // The sign is cut off before the number is read: '62%' gives 62 with percent set. Pixels get
    // no upper bound, since the window's size is not known to this function.
    percent = !s.empty() && s.back() == '%';
    if (percent) s.remove_suffix(1);
    return CommandLine::Float(s, value) && value >= 0.0f && (!percent || value <= 100.0f);
}

// "d@100-160,Left@200-230": each key held from the first frame, let go at the second.
bool ParseKeyHolds(std::string_view s, std::vector<DesktopOptions::KeyHold>& out) {
    while (true) {
        auto comma = s.find(',');
        // With no comma left, substr(0, npos) takes all the rest, so the last item needs no case
        // of its own. A trailing comma leaves an empty item, which fails for want of an '@'.
        std::string_view item = s.substr(0, comma);
        auto at = item.rfind('@');
        if (at == std::string_view::npos || at == 0) return false;
        std::string_view frames = item.substr(at + 1);
        auto dash = frames.find('-');
        DesktopOptions::KeyHold hold;
        hold.key = std::string(item.substr(0, at));
        if (dash == std::string_view::npos || !ParseFrame(frames.substr(0, dash), hold.down) ||
            !ParseFrame(frames.substr(dash + 1), hold.up) || hold.up <= hold.down)
            return false;
        // Holds are added straight to the caller's list, so a repeated --keys extends it, and the
        // holds before a bad item are already in it when false comes back.
        out.push_back(hold);
        if (comma == std::string_view::npos) return true;
        s = s.substr(comma + 1);
    }
}

}  // namespace

bool DesktopOptions::Parse(const std::vector<std::string>& args, DesktopOptions& out, std::string& error) {
    out = DesktopOptions{};
    CommandLine line(args);
    while (line.Next()) {
        const std::string& flag = line.Flag();
        auto value = [&](std::string_view& v) {
            if (line.Value(v)) return true;
            error = line.error;
            return false;
        };
        std::string_view v;
        if (flag == "--help" || flag == "-h") {
            out.help = true;
        } else if (flag == "--version") {
            out.version = true;
        } else if (flag == "--fullscreen") {
            out.fullscreen = true;
        } else if (flag == "--stats") {
            out.stats = true;
        } else if (flag == "--bot") {
            out.bot = true;
        } else if (flag == "--size") {
            if (!value(v)) return false;
            auto x = v.find('x');
            std::int64_t w = 0, h = 0;
            // '1280x720' splits at the first 'x' into 1280 and 720. Both are read as 64-bit
            // numbers and held to 16384 before the casts below, so narrowing to int loses nothing.
            if (x == std::string_view::npos || !CommandLine::Int(v.substr(0, x), w) || !CommandLine::Int(v.substr(x + 1), h) ||
                w < 1 || h < 1 || w > MaxWindowSide || h > MaxWindowSide) {
                error = "--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(MaxWindowSide) + ", not '" +
                        std::string(v) + "'";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
        } else if (flag == "--frames") {
            if (!value(v)) return false;
            // ParseFrame lets 0 through, so the lower limit of 1 is tested here; running without a
            // limit is the default of -1.
            if (!ParseFrame(v, out.frames) || out.frames < 1) {
                error = "--frames wants a whole number from 1 to " + std::to_string(MaxFrame) + ", not '" +
                        std::string(v) + "'";
                return false;
            }
        } else if (flag == "--step") {
            if (!value(v)) return false;
            // 0 is refused because a fixedStep of 0 stands for real frame time; exactly 1 is
            // accepted.
            if (!CommandLine::Float(v, out.fixedStep) || out.fixedStep <= 0.0f || out.fixedStep > MaxFixedStep) {
                error = "--step wants seconds between 0 and 1, not '" + std::string(v) + "'";
                return false;
            }
        } else if (flag == "--screenshot") {
            if (!value(v)) return false;
            Shot shot;
            if (!SplitFrame(v, shot.path, shot.frame, error)) {
                error = "--screenshot: " + error;
                return false;
            }
            out.screenshots.push_back(shot);
        } else if (flag == "--dump-scene") {
            if (!value(v)) return false;
            Shot dump;
            if (!SplitFrame(v, dump.path, dump.frame, error)) {
                error = "--dump-scene: " + error;
                return false;
            }
            // There is only one dump: a second --dump-scene replaces the first, whereas
            // screenshots add up.
            out.dumpScene = dump;
        } else if (flag == "--click") {
            if (!value(v)) return false;
            Click click;
            auto at = v.rfind('@');
            auto comma = v.find(',');
            bool px = false, py = false;
            // In '50%,62%@40' the comma is at 3 and the '@' at 7, so y is the 7 - 3 - 1 = 3
            // characters '62%'. A comma after the '@' has to be refused before the cuts, as that
            // length would wrap around. The px != py test refuses a pixel value paired with a
            // percentage.
            if (at == std::string_view::npos || comma == std::string_view::npos || comma > at ||
                !ParseCoordinate(v.substr(0, comma), click.x, px) ||
                !ParseCoordinate(v.substr(comma + 1, at - comma - 1), click.y, py) || px != py ||
                !ParsePressFrames(v.substr(at + 1), click.frame, click.release)) {
                error = "--click wants X,Y@FRAME or X,Y@PRESS-RELEASE (pixels, or both as percentages; frames " +
                        FrameRange() + "), not '" + std::string(v) + "'";
                return false;
            }
            click.percent = px;
            out.clicks.push_back(click);
        } else if (flag == "--click-text") {
            if (!value(v)) return false;
            Click click;
            auto at = v.rfind('@');
            // Splitting at the last '@' lets a label hold one itself. An empty label is refused
            // because a click without a label is one by position.
            if (at == std::string_view::npos || at == 0 || !ParsePressFrames(v.substr(at + 1), click.frame, click.release)) {
                error = "--click-text wants LABEL@FRAME or LABEL@PRESS-RELEASE (frames " + FrameRange() +
                        "), not '" + std::string(v) + "'";
                return false;
            }
            click.label = std::string(v.substr(0, at));
            out.clicks.push_back(click);
        } else if (flag == "--keys") {
            if (!value(v)) return false;
            if (!ParseKeyHolds(v, out.keys)) {
                error = "--keys wants KEY@FROM-TO[,KEY@FROM-TO...] with FROM before TO (frames " + FrameRange() +
                        "), not '" + std::string(v) + "'";
                return false;
            }
        } else if (flag == "--blur") {
            if (!value(v)) return false;
            std::int64_t f = 0;
            if (!ParseFrame(v, f)) {
                error = "--blur wants a frame number " + FrameRange() + ", not '" + std::string(v) + "'";
                return false;
            }
            out.blurs.push_back(f);
        } else if (flag == "--resize-storm") {
            if (!value(v)) return false;
            if (!ParseFrame(v, out.resizeStorm)) {
                error = "--resize-storm wants a number of frames " + FrameRange() + ", not '" + std::string(v) + "'";
                return false;
            }
        } else if (flag == "--seed") {
            if (!value(v)) return false;
            std::uint64_t seed = 0;
            if (!CommandLine::Unsigned(v, seed)) {
                error = "--seed wants a whole number of 0 or more, not '" + std::string(v) + "'";
                return false;
            }
            // The field is optional, so a given seed of 0 differs from no --seed at all.
            out.seed = seed;
        } else if (flag == "--replay") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--replay wants a .mossglade-run file";
                return false;
            }
            out.replayPath = std::string(v);
        } else if (flag == "--hold") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--hold wants the name of a screen";
                return false;
            }
            out.hold = std::string(v);
        } else if (flag == "--data-dir" || flag == "--sounds" || flag == "--font-dir" || flag == "--assets-dir") {
            if (!value(v)) return false;
            // An empty string is also the default of all four folder fields, so an empty value
            // would look like a flag not given. The conditional below picks the field to fill; a
            // folder flag added to the test above without its own case there would land in
            // fontDir.
            if (v.empty()) {
                error = flag + " wants a folder";
                return false;
            }
            (flag == "--data-dir"     ? out.dataDir
             : flag == "--sounds"     ? out.soundsDir
             : flag == "--assets-dir" ? out.assetsDir
                                      : out.fontDir) = std::string(v);
        } else {
            error = "unknown option '" + flag + "'";
            return false;
        }
        // Runs after each flag that was accepted: a switch that takes no value but was given one,
        // as in '--stats=1', fails here.
        if (!line.Done()) {
            error = line.error;
            return false;
        }
    }
    // Checked after the loop so that the order of the flags does not matter: '--screenshot a.png
    // --frames 100' works as well as the reverse. A frame of -1 means the last one, which is known
    // only when --frames has set a count.
    bool needsLastFrame = out.dumpScene && out.dumpScene->frame < 0;
    for (const Shot& s : out.screenshots) needsLastFrame = needsLastFrame || s.frame < 0;
    if (needsLastFrame && out.frames < 0) {
        error = "a screenshot or scene dump without @FRAME needs --frames";
        return false;
    }
    return true;
}

// The text is kept by hand, so a flag, default or limit changed in Parse or the header has to be
// changed here too. It is a string literal: callers may keep the pointer and must not free it.
const char* DesktopOptions::Usage() {
    return "Usage: mossglade [OPTION]...\n"
           "\n"
           "Mossglade, a garden arena shooter: move to dodge, stand still to shoot.\n"
           "Started with no options it opens a window and plays; the options are for\n"
           "automated runs and for trying the game in odd conditions.\n"
           "\n"
           "  --size WxH                window size in screen coordinates (default 1280x720)\n"
           "  --fullscreen              start in desktop fullscreen\n"
           "  --frames N                quit after N presented frames\n"
           "  --step SECONDS            step the game by this fixed time each frame (0 to 1)\n"
           "  --screenshot PATH[@F]     save frame F (default: the last) as a PNG; repeatable\n"
           "  --click X,Y@F[-G]         click at window pixels or percentages at frame F; repeatable\n"
           "  --click-text LABEL@F[-G]  click the visible label LABEL at frame F; repeatable\n"
           "  --keys KEY@F-G,...        hold SDL key KEY from frame F to frame G; repeatable\n"
           "  --blur F                  the window loses focus at frame F; repeatable\n"
           "  --resize-storm N          resize the window every frame for N frames\n"
           "  --seed N                  seed the game's random numbers\n"
           "  --bot                     a bot plays: Enter on every screen, P when paused, arrows in play\n"
           "  --hold SCREEN             go to a still screen and stay there (title, settings, pause,\n"
           "                            quit, draft, end, end-petals, end-sprout), for measuring\n"
           "  --dump-scene PATH[@F]     write the scene tree as text at frame F (default: the last)\n"
           "  --replay FILE             check a saved run (.mossglade-run) and play it again\n"
           "  --data-dir DIR            keep the saved progress in DIR\n"
           "  --assets-dir DIR          read the game's data (sounds/) from DIR\n"
           "  --sounds DIR              read the sound clips from DIR\n"
           "  --font-dir DIR            look for the font only in DIR\n"
           "  --stats                   print start-up time, sound clips, draw calls and memory\n"
           "  -h, --help                show this help and exit\n"
           "  --version                 show the version and exit\n"
           "\n"
           "Every --flag VALUE may also be written --flag=VALUE.\n"
           "\n"
           "Keys: WASD or arrows move, F11 or Alt+Enter toggles fullscreen, F12 saves a screenshot.\n"
           "A mouse drag in the lower left, a touch or a game controller's stick move too.\n"
           "\n"
           "Environment: MOSSGLADE_ASSETS_DIR is read like --assets-dir; MOSSGLADE_GL=desktop\n"
           "skips OpenGL ES and uses the OpenGL 2.1 path.\n";
}
