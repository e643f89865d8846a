// The folder layering, read from the sources: every quoted include of a file in
// platform/ or Scripts/ names its own folder or one on a lower layer, never a
// sibling or one above. Bottom up:
//
//   core
//   input, image, storage       (the snapshot rules; CPU pixels; files that must never be lost)
//   audio, text                 (sound; fonts, glyph atlas pages are image Textures: both read
//                                their files from outside through storage's safe file)
//   ui                          (widgets, their draw list)
//   render                      (world and UI passes, draw list, packing: reads ui and text)
//   gl, Scripts                 (the GL renderer of draw lists; the game)
//   compose                     (where the game meets the engine)
//   hosts/headless, hosts/desktop, hosts/web
//
// Hosts sit above the game but never include it: they drive compose.
//
// And one way into a running game: outside platform/compose nothing composes
// the game but the composition's own test, and nothing steps a composed
// game's scene but its GameSession (the headless host included).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int>& Layers() {
    static const std::map<std::string, int> layers = {
        {"core", 0},      {"input", 1},   {"image", 1},          {"storage", 1},
        {"audio", 2},     {"text", 2},    {"ui", 3},             {"render", 4},         {"gl", 5},
        {"Scripts", 5},   {"compose", 6}, {"hosts/headless", 7}, {"hosts/desktop", 7},
        {"hosts/web", 7},
    };
    return layers;
}

// The folder a repository path belongs to ("platform/render/DrawList.h" →
// "render", "platform/hosts/web/WebHost.cpp" → "hosts/web", "Scripts/Hud.h" →
// "Scripts"); nothing for paths outside platform/ and Scripts/.
std::optional<std::string> FolderOf(const std::string& path) {
    if (path.starts_with("Scripts/")) return "Scripts";
    if (!path.starts_with("platform/")) return std::nullopt;
    std::string rest = path.substr(std::string("platform/").size());
    std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string folder = rest.substr(0, slash);
    if (folder == "hosts") {
        std::size_t next = rest.find('/', slash + 1);
        if (next == std::string::npos) return std::nullopt;
        folder = rest.substr(0, next);
    }
    return folder;
}

// Why `file` may not include `included` (both repository paths), or "" when it may.
std::string LayerFault(const std::string& file, const std::string& included) {
    std::optional<std::string> from = FolderOf(file);
    std::optional<std::string> to = FolderOf(included);
    if (!from || !to || *from == *to) return "";
    auto fromLayer = Layers().find(*from);
    auto toLayer = Layers().find(*to);
    if (fromLayer == Layers().end()) return "folder " + *from + " has no layer in this test's table";
    if (toLayer == Layers().end()) return "folder " + *to + " has no layer in this test's table";
    if (from->starts_with("hosts/") && *to == "Scripts")
        return "a host includes the game; it drives the game session in compose instead";
    if (toLayer->second >= fromLayer->second && !(from->starts_with("hosts/") && *to == "Scripts"))
        return *from + " (layer " + std::to_string(fromLayer->second) + ") includes " + *to + " (layer " +
               std::to_string(toLayer->second) + ")";
    return "";
}

TEST(Layers, TheRuleAllowsOnlyLowerFoldersAndKeepsHostsOffTheGame) {
    struct Case {
        const char* file;
        const char* included;
        bool allowed;
    };
    const Case cases[] = {
        {"platform/render/WorldPass.cpp", "platform/render/DrawList.h", true},
        {"platform/render/WorldPass.cpp", "platform/text/FontLibrary.h", true},
        {"platform/text/GlyphAtlas.h", "platform/image/Texture.h", true},
        {"platform/text/GlyphAtlas.h", "platform/render/WorldText.h", false},
        {"platform/core/Scene.h", "platform/input/FrameSteps.h", false},
        {"platform/input/FrameSteps.h", "platform/image/Texture.h", false},  // siblings stay apart
        {"platform/audio/WavFile.cpp", "platform/storage/SafeFile.h", true},
        {"platform/text/TrueTypeFont.cpp", "platform/storage/SafeFile.h", true},
        {"platform/storage/FilePreferences.h", "platform/core/Preferences.h", true},
        {"platform/storage/SafeFile.h", "platform/image/Texture.h", false},
        {"platform/audio/Mixer.h", "platform/text/Font.h", false},
        {"platform/core/Preferences.h", "platform/storage/MergeRules.h", false},
        {"platform/hosts/web/WebPreferences.h", "platform/storage/SharedPreferences.h", true},
        {"platform/gl/GlRenderer.cpp", "platform/render/DrawList.h", true},
        {"platform/gl/GlRenderer.cpp", "Scripts/GameManager.h", false},
        {"platform/ui/Text.h", "Scripts/HUD.h", false},
        {"Scripts/HUD.cpp", "platform/ui/Text.h", true},
        {"Scripts/HUD.cpp", "platform/gl/GlRenderer.h", false},
        {"Scripts/HUD.cpp", "platform/compose/GameComposition.h", false},
        {"platform/compose/GameComposition.cpp", "Scripts/GameManager.h", true},
        {"platform/hosts/desktop/DesktopHost.cpp", "platform/compose/GameComposition.h", true},
        {"platform/hosts/desktop/DesktopHost.cpp", "Scripts/GameManager.h", false},
        {"platform/hosts/desktop/DesktopHost.cpp", "platform/hosts/web/WebHost.h", false},
        {"platform/hosts/web/WebHost.cpp", "Scripts/GameManager.h", false},
        {"platform/hosts/web/WebHost.cpp", "platform/compose/GameSession.h", true},
        {"platform/newfolder/Thing.h", "platform/core/Math.h", false},         // unplaced folder
        {"tools/simulate.cpp", "Scripts/GameManager.h", true},                 // outside the layers
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayerFault(c.file, c.included).empty(), c.allowed) << c.file << " -> " << c.included;
    }
}

TEST(Layers, EveryIncludeInTheTreeKeepsToTheLayers) {
    const fs::path root = MG_SOURCE_DIR;
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> faults;
    int filesRead = 0;
    for (const char* top : {"platform", "Scripts"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            ASSERT_TRUE(in) << file;
            ++filesRead;
            std::string line;
            int lineNo = 0;
            while (std::getline(in, line)) {
                ++lineNo;
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                std::string fault = LayerFault(file, m[1].str());
                if (!fault.empty()) faults.push_back(file + ":" + std::to_string(lineNo) + ": " + fault);
            }
        }
    }
    EXPECT_GT(filesRead, 100) << "the sources were not found under " << root;
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

// Why a line outside platform/compose reaches into a running game other than
// through its session, or "" when it does not.
std::string SessionFault(const std::string& file, const std::string& line) {
    static const std::regex compose(R"(\bComposeGame\s*\()");
    static const std::regex freeSteps(R"(\b(StepGame|PauseForAway|WorldHeld)\s*\()");
    static const std::regex behindItsBack(R"(GetScene\(\)\s*\.\s*(Step|SetInput)\s*\()");
    if (file.starts_with("platform/compose/")) return "";
    if (std::regex_search(line, compose) && file != "tests/session/compose_test.cpp")
        return "composes the game itself; make a GameSession";
    if (std::regex_search(line, freeSteps)) return "steps the game by hand; the GameSession does";
    if (std::regex_search(line, behindItsBack)) return "steps a session's scene behind its back";
    return "";
}

TEST(Layers, TheSessionRuleCatchesEveryWayAround) {
    struct Case {
        const char* file;
        const char* line;
        bool allowed;
    };
    const Case cases[] = {
        {"tools/sim/SimGame.h", "game = ComposeGame(scene);", false},
        {"tests/session/compose_test.cpp", "ComposedGame game = ComposeGame(scene, clips);", true},
        {"platform/compose/GameSession.cpp", "game = ComposeGame(scene, clips);", true},
        {"tests/pause_test.cpp", "StepGame(scene, game, 1.0f / 60.0f, in);", false},
        {"platform/hosts/web/WebHost.cpp", "PauseForAway(game);", false},
        {"bench/render_bench.cpp", "session.GetScene().Step(1.0f / 60.0f);", false},
        {"tests/support/TestGame.h", "session.GetScene().SetInput(in);", false},
        {"tests/core_test.cpp", "scene.Step(1.0f / 60.0f);", true},  // a bare scene of its own
        {"platform/hosts/headless/HeadlessHost.cpp", "session.StepExactly(fixedDelta, input);", true},
    };
    for (const Case& c : cases) EXPECT_EQ(SessionFault(c.file, c.line).empty(), c.allowed) << c.file << ": " << c.line;
}

TEST(Layers, OnlyTheSessionStepsARunningGame) {
    const fs::path root = MG_SOURCE_DIR;
    std::vector<std::string> faults;
    int filesRead = 0;
    for (const char* top : {"platform", "Scripts", "tools", "tests", "bench"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            const std::string file = fs::relative(entry.path(), root).generic_string();
            if ((ext != ".h" && ext != ".cpp") || file == "tests/session/layers_test.cpp") continue;
            std::ifstream in(entry.path());
            ASSERT_TRUE(in) << file;
            ++filesRead;
            std::string line;
            for (int lineNo = 1; std::getline(in, line); ++lineNo) {
                const std::string fault = SessionFault(file, line);
                if (!fault.empty()) faults.push_back(file + ":" + std::to_string(lineNo) + ": " + fault);
            }
        }
    }
    EXPECT_GT(filesRead, 150) << "the sources were not found under " << root;
    for (const std::string& f : faults) ADD_FAILURE() << f;

    std::ifstream host(root / "platform/hosts/headless/HeadlessHost.h");
    const std::string text((std::istreambuf_iterator<char>(host)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("#include \"platform/compose/GameSession.h\""), std::string::npos)
        << "the headless host drives a GameSession";
}

}  // namespace
