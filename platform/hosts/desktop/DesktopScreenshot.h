#pragma once
// Screenshots of the desktop window: the picture just drawn (before it is
// presented) as a PNG, for F12 and for --screenshot.

#include <filesystem>
#include <string>

class GameSession;

// Reads the session renderer's back buffer (width × height drawable pixels)
// and writes it to `path`; says where on stdout, or why not on stderr.
bool SaveScreenshot(const GameSession& session, int width, int height, const std::string& path);

// A fresh "screenshot-YYYYMMDD-HHMMSS.png" in `folder` (the current folder when
// empty), numbered when one of that second already exists.
std::string NextScreenshotPath(const std::filesystem::path& folder);
