/*
 * Stands between the host's frame loop and the ReplayKeeper. Open must come first: it builds the
 * keeper, hands it the desktop's ways to save a run and start a daily garden, and opens a run file
 * if one was named. From then on Step sends each frame either to the replay being watched or to
 * the live session, and Shown gives the session to draw. After Close the live session can still be
 * stepped, unrecorded.
 */
#include "platform/hosts/desktop/DesktopRuns.h"

#include <ctime>
#include <fstream>
#include <system_error>

#include "platform/compose/GameSession.h"
#include "platform/compose/RunPacking.h"
#include "platform/core/Terminal.h"
#include "platform/storage/SafeFile.h"

namespace fs = std::filesystem;

fs::path DesktopRuns::NextRunPath(const fs::path& dir, std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "run-%Y%m%d-%H%M%S", &utc);
    fs::path path = dir / (std::string(stamp) + ".mossglade-run");
    std::error_code ec;
    // A second run in the same second gets '-2', the next '-3', up to '-999', so the search ends.
    // With an error code exists() returns false instead of throwing, so a folder that cannot be
    // examined ends it too.
    for (int n = 2; fs::exists(path, ec) && n < 1000; ++n)
        path = dir / (std::string(stamp) + "-" + std::to_string(n) + ".mossglade-run");
    return path;
}

void DesktopRuns::Open(std::unique_ptr<GameSession>& hostSession, const SoundClips& playedClips,
                       std::shared_ptr<FontLibrary> fontLibrary, const fs::path& dataFolder,
                       const std::string& replayPath, std::function<void(bool)> replacing) {
    // Keeps the address of the host's pointer, not of the session, so after a daily garden has
    // replaced the session **session finds the new one. The host's pointer must therefore outlive
    // this use.
    session = &hostSession;
    onReplace = std::move(replacing);
    clips = playedClips;
    fonts = std::move(fontLibrary);
    folder = dataFolder;
    ReplayKeeper::HostActions actions;
    actions.keepLabel = "Save replay";
    actions.keep = [this](const RunRecord&, const std::vector<std::uint8_t>& bytes) { return Save(bytes); };
    actions.daily = [this](std::uint64_t seed, int date) { keeper->StartDaily(*session, seed, date, onReplace); };
    actions.par = [](std::uint64_t seed) -> std::optional<DailyPar> { return PlayDailyPar(seed); };
    keeper = std::make_unique<ReplayKeeper>(std::move(actions), clips, fonts);
    keeper->Attach(**session);
    if (replayPath.empty()) return;
    const FileRead file = ReadRegularFile(replayPath, RunRecord::MaxBytes * 2);
    if (file.status != FileStatus::Ok) {
        Terminal::Say("cannot read the run " + file.message);
        return;
    }
    std::vector<std::uint8_t> bytes(file.bytes.begin(), file.bytes.end());
    bool fromLink = false;
    // A file holding a link someone passed on opens as the link would.
    if (!file.bytes.starts_with("MGRUN") && file.bytes.find("run=") != std::string::npos) {
        fromLink = true;
        std::string why;
        // Trailing spaces and line ends are cut first, as a text file often ends in a newline that
        // is no part of the link. A link that does not unpack goes on as an empty record.
        std::optional<std::vector<std::uint8_t>> unpacked = RunPacking::RecordFromLink(file.bytes.substr(
            0, file.bytes.find_last_not_of(" \r\n") + 1), &why);
        bytes = unpacked ? std::move(*unpacked) : std::vector<std::uint8_t>{};
    }
    keeper->OpenShared(bytes, fromLink);
}

void DesktopRuns::Step(float realSeconds, InputSnapshot& input, float fixedStep) {
    // While a replay is watched the live session is not stepped at all, so it stands still until
    // the replay ends.
    if (keeper && keeper->Watching()) {
        // A scripted run's replay plays by the same fixed steps as its game.
        keeper->Step(fixedStep > 0.0f ? fixedStep : realSeconds, input);
        return;
    }
    GameSession& live = **session;
    // A scripted run steps exactly as asked; real time is cut into steps
    // short enough that nothing jumps through anything.
    if (fixedStep > 0.0f)
        live.StepExactly(fixedStep, input);
    else
        live.Step(realSeconds, input);
    if (keeper) keeper->AfterStep();
}

GameSession& DesktopRuns::Shown() { return keeper ? keeper->Shown(**session) : **session; }

std::string DesktopRuns::Save(const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path path = NextRunPath(folder, static_cast<std::int64_t>(std::time(nullptr)));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test below also sees a late write error. A
    // folder that could not be made shows up there as well, as a failed open.
    out.close();
    if (!out) {
        Terminal::Say("could not save the replay to " + path.string());
        return "Could not save the replay";
    }
    Terminal::Say("saved the replay to " + path.string() + " (play it with: mossglade --replay FILE)");
    return "Saved: " + path.string();
}
