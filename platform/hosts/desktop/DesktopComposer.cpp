/*
 * Loads and assembles the game on a worker thread while the caller does other work, then hands it
 * over. The job leaves either a finished game or a failure text; Take joins the thread before
 * reading either, so no lock is needed.
 */
#include "platform/hosts/desktop/DesktopComposer.h"

#include <utility>

#include "platform/compose/GameSession.h"
#include "platform/hosts/desktop/DesktopFiles.h"
#include "platform/text/FontLibrary.h"

// Defaulted here, where GameSession is complete, because destroying its unique_ptr needs the full
// type.
DesktopGame::DesktopGame() = default;
DesktopGame::DesktopGame(DesktopGame&&) noexcept = default;
DesktopGame& DesktopGame::operator=(DesktopGame&&) noexcept = default;
DesktopGame::~DesktopGame() = default;

DesktopGame ComposeDesktopGame(const DesktopGameFiles& files, const std::function<void(int step)>& ready) {
    auto tell = [&ready](int step) {
        if (ready) ready(step);
    };
    DesktopGame game;
    game.fonts = DesktopFiles::LoadFonts(files.fontDir);
    FontLibrary::SetDefault(game.fonts);
    tell(0);
    game.preferences = DesktopFiles::OpenProgress(files.dataFolder);
    Preferences::SetCurrent(game.preferences.get());
    game.clips = DesktopFiles::LoadClips(files.soundsFolder, files.stats);
    tell(1);
    game.session = std::make_unique<GameSession>(game.clips, game.fonts, files.seed);
    tell(2);
    return game;
}

DesktopComposer::DesktopComposer(Job job)
    : worker([this, job = std::move(job)] {
          try {
              made = job();
          } catch (const std::exception& e) {
              // An empty text means success to Take, so an exception without a message gets a
              // substitute. Nothing may escape the thread function, or std::terminate ends the
              // program.
              failed = e.what()[0] != '\0' ? e.what() : "an error without a message";
          } catch (...) {
              failed = "an error that is not an exception";
          }
      }) {}

DesktopComposer::~DesktopComposer() {
    if (worker.joinable()) worker.join();
}

DesktopGame DesktopComposer::Take(std::string& failure) {
    if (worker.joinable()) worker.join();
    failure = failed;
    if (!failed.empty()) return {};
    return std::move(made);
}
