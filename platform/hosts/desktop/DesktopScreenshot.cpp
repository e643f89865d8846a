/*
 * Reads the drawn frame back from the session's renderer and writes it as a PNG, and makes up file
 * names that are not yet taken.
 */
#include "platform/hosts/desktop/DesktopScreenshot.h"

#include <cstdint>
#include <ctime>
#include <iostream>
#include <vector>

#include "platform/compose/GameSession.h"
#include "platform/image/PngWriter.h"
#include "platform/core/Terminal.h"
#include "platform/storage/OutputPath.h"

bool SaveScreenshot(const GameSession& session, int width, int height, const std::string& path) {
    // A FIFO made since the start would hang the writer until someone reads it.
    if (std::string why = OutputPathProblem(path); !why.empty()) {
        Terminal::Say("could not write the screenshot: " + why);
        return false;
    }
    std::vector<std::uint8_t> pixels;
    // Without a renderer pixels stays empty, and the next test reports that like a failed read,
    // before PngWriter is given anything.
    if (session.Renderer() != nullptr) pixels = session.Renderer()->ReadPixels(width, height);
    if (pixels.empty() || !PngWriter::Write(path, width, height, pixels.data())) {
        Terminal::Say("could not write the screenshot " + path);
        return false;
    }
    std::cout << "Screenshot saved to " << path << "\n";
    return true;
}

std::string NextScreenshotPath(const std::filesystem::path& dataFolder) {
    std::filesystem::path folder = dataFolder.empty() ? std::filesystem::current_path() : dataFolder;
    std::time_t now = std::time(nullptr);
    // This plain word remains when localtime returns null, giving 'screenshot.png'.
    char stamp[32] = "screenshot";
    if (std::tm* t = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "screenshot-%Y%m%d-%H%M%S", t);
    std::filesystem::path p = folder / (std::string(stamp) + ".png");
    // Counts up from 2 until a name is free, so an earlier picture of the same second is not
    // overwritten.
    for (int n = 2; std::filesystem::exists(p); ++n) p = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    return p.string();
}
