// Frames of the game while it saves, on the title screen of a headless
// session with the desktop's file store: a frame steps the session, lets the
// store retry a save that failed (as the desktop host does every frame) and,
// every 20th frame, banks a coin (a save). With another process holding the
// lock for the whole run, no frame may take longer than 20 ms: the save gives
// up and retries across frames instead of waiting on the lock. The counters
// report the longest frame ("max_frame_ms") and the share of saves that had
// to wait for a retry.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "Scripts/MetaSave.h"
#include "platform/compose/GameSession.h"
#include "platform/core/InputSnapshot.h"
#include "platform/core/Preferences.h"
#include "platform/storage/FilePreferences.h"
#include "platform/text/FontLibrary.h"

namespace {

namespace fs = std::filesystem;

// Another copy of the game holding the lock until it is let go.
struct OtherCopy {
    pid_t pid = -1;
    int release = -1;
    explicit OtherCopy(const fs::path& lock) {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(3);
            char byte = 'y';
            if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
            if (::read(go[0], &byte, 1) < 0) ::_exit(3);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) pid = -1;
        ::close(ready[0]);
        release = go[1];
    }
    ~OtherCopy() {
        if (release >= 0) ::close(release);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
};

template <typename Store>
void RetryIfTheStoreCan(Store& store) {
    if constexpr (requires { store.RetryFailedSave(false); }) store.RetryFailedSave(false);
}

void BM_FramesWhileSaving(benchmark::State& state) {
    const bool lockHeld = state.range(0) != 0;
    const fs::path dir = fs::temp_directory_path() / ("mossglade-save-frames-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "progress.prefs";
    double longest = 0.0;
    long long frames = 0;
    long long saves = 0;
    long long failed = 0;
    {
        FilePreferences store(file);
        Preferences::SetCurrent(&store);
        auto session = std::make_unique<GameSession>(SoundClips{}, FontLibrary::BuiltIn());
        std::unique_ptr<OtherCopy> other = lockHeld ? std::make_unique<OtherCopy>(dir / "progress.prefs.lock") : nullptr;
        InputSnapshot input;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            session->StepExactly(1.0f / 60.0f, input);
            RetryIfTheStoreCan(store);
            if (frames % 20 == 0) {
                MetaSave::AddCoins(1);
                ++saves;
                if (store.Trouble().kind != PreferencesTrouble::Kind::None) ++failed;
            }
            ++frames;
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, ms);
        }
        other.reset();
        session.reset();
        Preferences::SetCurrent(nullptr);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    state.counters["max_frame_ms"] = longest;
    state.counters["saves_waiting"] = saves ? static_cast<double>(failed) / static_cast<double>(saves) : 0.0;
}

}  // namespace

// 0: no other copy; 1: another copy holds the lock the whole time.
BENCHMARK(BM_FramesWhileSaving)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);
