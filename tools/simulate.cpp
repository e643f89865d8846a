// simulate: play Mossglade headless with a fixed frame time and a seed, driven
// by the bot (or by a scripted input), for a number of runs or frames; print a
// summary and, on request, a trace (JSON lines) and a scene dump.
//
//   simulate --seed 7 --runs 20
//   simulate --seed 7 --runs 1 --trace run.jsonl --dump scene.jsonl
//   simulate --frames 3600 --script keys.txt --trace -
//   simulate --runs 200 --check-memory        (the soak run)
//
// The same seed, frame time and input give the same session, frame for frame.
// A script is a text file of lines "<frame> <horizontal> <vertical>": from that
// frame on the keys are held at those axes (-1..1); '#' starts a comment.

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/MetaSave.h"
#include "platform/compose/SessionRecord.h"
#include "platform/core/CommandLine.h"
#include "platform/core/Terminal.h"
#include "platform/storage/SafeFile.h"
#include "platform/compose/DebugView.h"
#include "tools/sim/SimBot.h"
#include "tools/sim/SimRuns.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimRunner.h"

// --- live heap, for the memory check ----------------------------------------
// Every allocation of the process goes through these, so the soak run can see
// whether memory keeps climbing from one run to the next.
namespace {
// Adds and subtracts both use malloc_usable_size, so a block leaves the count with the same figure
// it came in with. Relaxed order is enough because this is only a running total and no other data
// is published through it.
std::atomic<long long> liveBytes{0};

// A request for 0 bytes is raised to 1, because malloc(0) may return null and that would be taken
// here for running out of memory, while operator new has to return a non-null pointer. What is
// counted is the block's usable size, which can be larger than n.
void* CountedAlloc(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void* CountedAlignedAlloc(std::size_t n, std::align_val_t align) {
    void* p = nullptr;
    // posix_memalign wants an alignment that is a multiple of the pointer size, so smaller ones
    // are raised: with 8-byte pointers, a request for 4 becomes 8. It reports failure by its
    // return value. The block can go back through plain free, which lets CountedFree serve both
    // kinds of allocation.
    if (posix_memalign(&p, std::max(sizeof(void*), static_cast<std::size_t>(align)), n ? n : 1) != 0)
        throw std::bad_alloc();
    liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void CountedFree(void* p) noexcept {
    if (!p) return;
    // The size has to be read before free, since the block may not be looked at afterwards. Null
    // has already returned above, as deleting a null pointer is allowed and must not touch the
    // count.
    liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

// These replacements must sit at global scope, outside the unnamed namespace, or the program would
// keep the library's own operators. Each form that allocates needs its matching delete to go
// through CountedFree as well, otherwise liveBytes drifts.
void* operator new(std::size_t n) { return CountedAlloc(n); }
void* operator new[](std::size_t n) { return CountedAlloc(n); }
// The function is noexcept, so a bad_alloc leaving it would end the process; it is caught and
// turned into the null that nothrow callers test for.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) { return CountedAlignedAlloc(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return CountedAlignedAlloc(n, a); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
// The sized and aligned forms ignore their extra arguments, because CountedFree asks the allocator
// for the block's size and free needs no alignment.
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { CountedFree(p); }

namespace {

// Zero in runs or frames and an empty path mean that the option was not given. That works for the
// counts because ParseOptions accepts only values from 1 up for them.
struct Options {
    std::uint64_t seed = 1;
    int runs = 0;
    long long frames = 0;
    float frameTime = sim::SimGame::DefaultFrameTime;
    std::string tracePath;
    std::string dumpPath;
    std::string scriptPath;
    std::string recordPath;
    std::string replayPath;
    std::string saveRunPath;
    std::string verifyPath;
    bool anyBuild = false;
    bool link = false;
    bool still = false;
    bool checkMemory = false;
    bool quiet = false;
    double maxRunSeconds = 900.0;
};

// The name it was started by: tools/simulate in the build, mossglade-simulate
// when installed.
std::string ProgramName = "simulate";

void Usage(std::ostream& out) {
    out << "Usage: " << ProgramName << " [OPTION]... (--runs N | --frames N)\n"
           "\n"
           "Plays Mossglade headless with a bot (it presses PLAY, picks cards, plays again)\n"
           "and prints a summary of each run; the same seed is the same run.\n"
           "  --seed N        the seed of the first run (default 1)\n"
           "  --runs N        play N whole runs (each until won, lost or the time limit)\n"
           "  --frames N      play N frames, starting a new run a second after one ends\n"
           "  --dt SECONDS    fixed frame time (default 1/60)\n"
           "  --trace PATH    write the trace as JSON lines ('-' for standard output)\n"
           "  --dump PATH     write the scene dump at the end ('-' for standard output)\n"
           "  --script PATH   keys from a script (\"<frame> <h> <v>\" lines) instead of the bot\n"
           "  --record PATH   write everything the session was fed, to play it again\n"
           "  --replay PATH   play a recorded session again instead of the bot (no --runs\n"
           "                  or --frames); with --trace, the same trace as when recorded\n"
           "  --save-run PATH write the last run that ended as a .mossglade-run file\n"
           "  --link          with --save-run or --verify: print the run's link and its length\n"
           "  --verify PATH   check a .mossglade-run file (or a file holding a link) as the game\n"
           "                  does before playing it; exit 0 when it verifies, 1 when not\n"
           "  --any-build     with --verify: check a record made by another build too\n"
           "  --still         never press a key (the hero only stands and shoots)\n"
           "  --check-memory  fail unless memory stays flat across runs\n"
           "  --max-run-seconds S  give up on a run after S game seconds (default 900)\n"
           "  --quiet         no line per run, only the summary\n"
           "  --help          show this help and exit\n"
           "  --version       show the version and exit\n"
           "Every --flag VALUE may also be written --flag=VALUE.\n";
}

// A whole number in [min, max], or a number in [min, max].
bool ParseInt(std::string_view text, long long min, long long max, long long& out) {
    // The text is parsed into a local first, so out keeps its old value when the text is no number
    // or lies outside the range. Both bounds are allowed values.
    std::int64_t v = 0;
    if (!CommandLine::Int(text, v) || v < min || v > max) return false;
    out = v;
    return true;
}

bool ParseDouble(std::string_view text, double min, double max, double& out) {
    double v = 0.0;
    if (!CommandLine::Double(text, v) || v < min || v > max) return false;
    out = v;
    return true;
}

// Returns 0 when the options are good, else the exit code to use.
int ParseOptions(int argc, char** argv, Options& o) {
    // Flags are handled in the order given and the first bad one ends the parse, so --help before
    // a bad flag still shows the help. Rules about combinations wait until after the loop, which
    // makes them independent of the order of the flags.
    CommandLine line(std::vector<std::string>(argv + 1, argv + argc));
    while (line.Next()) {
        const std::string& a = line.Flag();
        // Fetches the current flag's value, or prints the reader's own error and returns nothing.
        // The path options then simply return 2, while the numeric ones also print the range they
        // accept.
        auto value = [&](const char* what) -> std::optional<std::string_view> {
            std::string_view v;
            if (line.Value(v, what)) return v;
            Terminal::Say(line.error);
            return std::nullopt;
        };
        long long n = 0;
        double d = 0.0;
        if (a == "--help" || a == "-h") {
            // Help and version are neither an error nor a reason to go on. The negative value
            // tells main to stop, and main turns it into exit code 0.
            Usage(std::cout);
            return -1;
        } else if (a == "--version") {
            std::cout << "mossglade-simulate " << MOSSGLADE_VERSION << "\n";
            return -1;
        } else if (a == "--seed") {
            const auto v = value("a number");
            if (!v || !ParseInt(*v, 0, 0x7FFFFFFFFFFFFFFFll, n)) {
                Terminal::Say("--seed takes a whole number from 0 up");
                return 2;
            }
            // ParseInt works on signed 64-bit numbers, so the seed is limited to their
            // non-negative half and the cast to unsigned cannot change it.
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--runs") {
            const auto v = value("a count");
            if (!v || !ParseInt(*v, 1, 1000000, n)) {
                Terminal::Say("--runs takes a count from 1 to 1000000");
                return 2;
            }
            o.runs = static_cast<int>(n);
        } else if (a == "--frames") {
            const auto v = value("a count");
            if (!v || !ParseInt(*v, 1, 1000000000ll, n)) {
                Terminal::Say("--frames takes a count from 1 to 1000000000");
                return 2;
            }
            o.frames = n;
        } else if (a == "--dt") {
            const auto v = value("seconds");
            // Above the clock's cap the game would not run at the asked-for rate.
            if (!v || !ParseDouble(*v, 1e-4, Clock::MaxHostDelta, d)) {
                Terminal::Say(std::string("--dt takes seconds from 0.0001 to ") + std::to_string(Clock::MaxHostDelta));
                return 2;
            }
            o.frameTime = static_cast<float>(d);
        } else if (a == "--max-run-seconds") {
            const auto v = value("seconds");
            if (!v || !ParseDouble(*v, 1.0, 1e7, d)) {
                Terminal::Say("--max-run-seconds takes seconds from 1 up");
                return 2;
            }
            o.maxRunSeconds = d;
        } else if (a == "--trace") {
            const auto v = value("a path");
            if (!v) return 2;
            // The value is a string_view, which owns nothing, so the option keeps a copy that
            // outlives the parser.
            o.tracePath = std::string(*v);
        } else if (a == "--dump") {
            const auto v = value("a path");
            if (!v) return 2;
            o.dumpPath = std::string(*v);
        } else if (a == "--script") {
            const auto v = value("a path");
            if (!v) return 2;
            o.scriptPath = std::string(*v);
        } else if (a == "--record") {
            const auto v = value("a path");
            if (!v) return 2;
            o.recordPath = std::string(*v);
        } else if (a == "--replay") {
            const auto v = value("a path");
            if (!v) return 2;
            o.replayPath = std::string(*v);
        } else if (a == "--save-run") {
            const auto v = value("a path");
            if (!v) return 2;
            o.saveRunPath = std::string(*v);
        } else if (a == "--verify") {
            const auto v = value("a path");
            if (!v) return 2;
            o.verifyPath = std::string(*v);
        } else if (a == "--any-build") {
            o.anyBuild = true;
        } else if (a == "--link") {
            o.link = true;
        } else if (a == "--still") {
            o.still = true;
        } else if (a == "--check-memory") {
            o.checkMemory = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else {
            Terminal::Say(std::string("unknown option ") + a);
            Usage(std::cerr);
            return 2;
        }
        if (!line.Done()) {
            Terminal::Say(line.error);
            return 2;
        }
    }
    // Checked before the other modes and returns at once, because main runs the verification and
    // exits before it plays anything. This is also why --any-build can be refused outright just
    // below: with --verify, control never gets there.
    if (!o.verifyPath.empty()) {
        if (o.runs > 0 || o.frames > 0 || !o.replayPath.empty() || !o.saveRunPath.empty() || !o.recordPath.empty()) {
            Terminal::Say("--verify checks a kept run: it takes no --runs, --frames, --replay, --record or --save-run");
            return 2;
        }
        return 0;
    }
    if (o.anyBuild) {
        Terminal::Say("--any-build goes with --verify");
        return 2;
    }
    // A replay takes its seed and input from the recorded session, so options that choose a length
    // or another source of keys are refused. Returning here skips the demand for --runs or
    // --frames.
    if (!o.replayPath.empty()) {
        if (o.runs > 0 || o.frames > 0 || o.still || !o.scriptPath.empty() || !o.recordPath.empty() || o.checkMemory) {
            Terminal::Say("--replay plays what was recorded: it takes no --runs, --frames, --still, --script, "
                          "--record or --check-memory");
            return 2;
        }
        return 0;
    }
    // The two tests are equal both when neither option was given and when both were, so one
    // comparison catches both mistakes. With --runs 20 alone it is true against false, and parsing
    // succeeds.
    if ((o.runs > 0) == (o.frames > 0)) {
        Terminal::Say("give exactly one of --runs and --frames");
        Usage(std::cerr);
        return 2;
    }
    // Both options work by setting runner.keys in main, and only one of them can own that hook.
    if (o.still && !o.scriptPath.empty()) {
        Terminal::Say("--still and --script exclude each other");
        return 2;
    }
    return 0;
}

// Keys held from this frame on, until a later step takes over; x is the horizontal axis and y the
// vertical one. LoadScript keeps the steps in non-decreasing frame order, and the lookup in main
// depends on it.
struct ScriptStep {
    std::uint64_t frame;
    Vec2 keys;
};

// Reads a key script; on a bad line says which and why.
bool LoadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
    // The file is read whole into memory, so its size is capped, at 16 MiB.
    constexpr std::size_t MaxScriptBytes = 16u << 20;
    const FileRead file = ReadRegularFile(path, MaxScriptBytes);
    if (file.status != FileStatus::Ok) {
        error = "cannot read the key script " + file.message;
        return false;
    }
    std::istringstream in(file.bytes);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The comment is cut off before anything is parsed, so a line holding only a comment
        // becomes blank and is skipped, and a comment may also follow the three numbers.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        long long frame = 0;
        float h = 0.0f, v = 0.0f;
        std::string extra;
        // A missing frame number means either a blank line or a wrong one. The carriage return
        // counts as blank, so files with Windows line ends can have empty lines too.
        if (!(fields >> frame)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank
            error = path + ":" + std::to_string(lineNo) + ": expected \"<frame> <horizontal> <vertical>\"";
            return false;
        }
        // Reading a fourth field must fail: "60 1 0" passes, while "60 1 0 x" is refused because
        // extra gets the x. The checks run left to right, so h and v are tested only after both
        // were read.
        if (!(fields >> h >> v) || (fields >> extra) || frame < 0 || !std::isfinite(h) || !std::isfinite(v) ||
            std::fabs(h) > 1.0f || std::fabs(v) > 1.0f) {
            error = path + ":" + std::to_string(lineNo) +
                    ": expected a frame from 0 and two axes in -1..1, as \"<frame> <horizontal> <vertical>\"";
            return false;
        }
        // The cast is sound because negative frames were refused above. Equal frames are allowed,
        // and the later line then wins, since the lookup keeps the last step that is not past the
        // current frame.
        if (!steps.empty() && static_cast<std::uint64_t>(frame) < steps.back().frame) {
            error = path + ":" + std::to_string(lineNo) + ": frames must not go backwards";
            return false;
        }
        steps.push_back({static_cast<std::uint64_t>(frame), {h, v}});
    }
    return true;
}

// Takes a copy because it sorts. An odd count gives the middle value; an even one the mean of the
// two middle values, so 2, 3, 5, 9 gives (3 + 5) / 2.0 = 4.0. Dividing by 2.0 keeps halves that
// integer division would drop. An empty list gives 0.
double Median(std::vector<int> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Writes to standard output whatever the report stream is, so callers must first check that the
// trace is not going there; otherwise these lines would land among the JSON lines.
void PrintRun(const sim::RunResult& r) {
    std::printf("run %d: %s in room %d (%d cleared), %d coins, %.1f s, %d spawned, %d killed, %.0f damage taken\n",
                r.index, sim::OutcomeName(r.outcome), r.roomReached, r.roomsCleared, r.coins, r.seconds, r.spawns,
                r.kills, r.damageTaken);
}

}  // namespace

int main(int argc, char** argv) {
    Terminal::SetProgram("simulate");
    if (argc > 0 && argv[0][0] != '\0') ProgramName = std::filesystem::path(argv[0]).filename().string();
    Options opt;
    // A negative code means that help or version was printed, which counts as success.
    if (int rc = ParseOptions(argc, argv, opt); rc != 0) return rc < 0 ? 0 : rc;

    if (!opt.verifyPath.empty()) return sim::VerifyFile(opt.verifyPath, opt.anyBuild, opt.link);

    // The script is read before the trace file is opened, so a bad script ends the program without
    // emptying a trace already at that path.
    std::vector<ScriptStep> script;
    if (!opt.scriptPath.empty()) {
        std::string error;
        if (!LoadScript(opt.scriptPath, script, error)) {
            Terminal::Say(error);
            return 2;
        }
    }

    std::ofstream traceFile;
    // Null means no trace was asked for. Otherwise it points at standard output or at traceFile,
    // which is declared ahead of the game so that it outlives everything writing to it.
    std::ostream* traceOut = nullptr;
    if (opt.tracePath == "-") {
        traceOut = &std::cout;
    } else if (!opt.tracePath.empty()) {
        traceFile.open(opt.tracePath);
        if (!traceFile) {
            Terminal::Say(std::string("cannot write the trace to ") + opt.tracePath);
            return 2;
        }
        traceOut = &traceFile;
    }

    // A person at the table: the summary goes to standard output unless the
    // trace does.
    FILE* report = traceOut == &std::cout ? stderr : stdout;

    if (!opt.replayPath.empty()) {
        const FileRead file = ReadRegularFile(opt.replayPath, SessionRecording::MaxBytes);
        if (file.status != FileStatus::Ok) {
            Terminal::Say(std::string("cannot read the recorded session ") + file.message);
            return 2;
        }
        std::string why;
        // The file's bytes are viewed, not copied, so file has to stay alive while Decode reads
        // them. The cast only turns std::byte into the std::uint8_t that Decode takes.
        const auto bytes = std::as_bytes(std::span(file.bytes));
        const std::optional<SessionRecording> record = SessionRecording::Decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &why);
        if (!record) {
            Terminal::Say(opt.replayPath + " cannot be played: " + why);
            return 2;
        }
        // The seed comes from the record, so --seed has no effect on a replay. The log's output is
        // set before Replay so that the replayed steps are traced.
        sim::SimGame game(record->seed, opt.frameTime);
        game.Log().out = traceOut;
        game.Replay(*record);
        // The pointer can be null, so each figure in the report line has a fallback.
        const GameManager* gm = game.Game();
        std::fprintf(report, "seed %llu: replayed %llu frames, %.1f s of game time; %s, room %d, %d coins this run\n",
                     static_cast<unsigned long long>(record->seed), static_cast<unsigned long long>(record->Steps()),
                     game.Time(), gm ? ToString(gm->State()) : "no game",
                     game.Rooms() ? game.Rooms()->CurrentRoom() : 0, gm ? gm->RunCoins() : 0);
        // Flushing forces buffered lines out, so a full disk shows up here and sets the exit code
        // instead of going unnoticed when the stream is destroyed.
        if (traceOut && !traceOut->flush()) {
            Terminal::Say("could not write the trace (disk full?)");
            return 1;
        }
        return 0;
    }

    // Declared before the game, which is given a pointer to it, so that it is destroyed after the
    // game. The pointer is null unless --record or --save-run needs the bytes; both options draw
    // on this one recording.
    SessionRecorder recorder;
    const bool recording = !opt.recordPath.empty() || !opt.saveRunPath.empty();
    sim::SimGame game(opt.seed, opt.frameTime, recording ? &recorder : nullptr);
    game.Log().out = traceOut;
    sim::Bot bot;
    sim::SimRunner runner(game, bot);
    runner.maxRunSeconds = opt.maxRunSeconds;
    // The hook is set only for the memory check. It reads the counter kept by the replaced
    // operator new and delete, so it covers the whole process, including this tool's own
    // containers.
    if (opt.checkMemory) runner.liveHeap = [] { return static_cast<std::size_t>(liveBytes.load()); };
    // With neither --still nor a script that has steps, the keys hook stays as the runner made it.
    // A script of nothing but comments therefore counts as no script.
    if (opt.still) {
        runner.keys = [](std::uint64_t) { return Vec2{}; };
    } else if (!script.empty()) {
        // Finds the last step at or before the frame, and relies on the steps being sorted to stop
        // early. With steps at 10 (1, 0) and 60 (0, 1), frame 9 gives no keys, 59 gives (1, 0) and
        // 60 gives (0, 1). The script is captured by reference, so it must outlive the runner.
        runner.keys = [&script](std::uint64_t frame) {
            Vec2 k{};
            for (const ScriptStep& s : script) {
                if (s.frame > frame) break;
                k = s.keys;
            }
            return k;
        };
    }
    std::vector<sim::RunResult> results;
    if (opt.runs > 0) {
        for (int i = 1; i <= opt.runs; ++i) {
            results.push_back(runner.PlayRun(i));
            if (!opt.quiet && report == stdout) PrintRun(results.back());
        }
    } else {
        // A fixed number of frames: a new run a second after each one ends.
        const auto pauseFrames = static_cast<long long>(std::ceil(1.0 / opt.frameTime));
        // The budget is shared by all runs: the outer loop starts runs and the inner one steps
        // them, and each StepPlaying call costs one. At a frame time of 1/60 the pause after a run
        // comes to 60 of these steps.
        long long left = opt.frames;
        int index = 0;
        while (left > 0) {
            runner.StartRun();
            ++index;
            const double start = game.Time();
            // Holds the value left had when the run ended, or -1 while it is still going; 0 cannot
            // serve as the marker because a run may end on the very last frame. As left counts
            // down, endedAt - left is the number of frames since: ended at 500 with a pause of 60,
            // the loop breaks at 440.
            long long endedAt = -1;
            while (left > 0) {
                runner.StepPlaying();
                --left;
                const GameManager* gm = game.Game();
                const bool over = gm && (gm->State() == GameState::Win || gm->State() == GameState::GameOver);
                // Set only once, because the state stays over during the pause and a later write
                // would keep restarting the wait.
                if (over && endedAt < 0) endedAt = left;
                if (endedAt >= 0 && endedAt - left >= pauseFrames) break;
            }
            // PlayRun returns a filled result, but here the runs are stepped by hand, so the
            // result is gathered from the game's state after the last step. A run cut off by the
            // frame budget is recorded as Unfinished; TimedOut is not produced in this mode.
            sim::RunResult r;
            r.index = index;
            const GameManager* gm = game.Game();
            r.outcome = gm && gm->State() == GameState::Win      ? sim::RunOutcome::Won
                        : gm && gm->State() == GameState::GameOver ? sim::RunOutcome::Lost
                                                                  : sim::RunOutcome::Unfinished;
            r.roomReached = game.Rooms() ? game.Rooms()->CurrentRoom() : 0;
            r.roomsCleared = gm ? gm->RoomsCleared() : 0;
            r.coins = gm ? gm->RunCoins() : 0;
            // Measured up to now, so for a run that ended it includes the pause frames stepped
            // afterwards.
            r.seconds = game.Time() - start;
            r.spawns = game.Probe().spawns;
            r.kills = game.Probe().deaths;
            r.damageTaken = game.Probe().heroDamageTaken;
            results.push_back(r);
            if (!opt.quiet && report == stdout) PrintRun(r);
        }
    }

    // A trace or dump that did not reach its file (a full disk, a closed
    // pipe) fails the run: a tool that reads it must not get half of it.
    int status = 0;
    // From here on a failed write mostly sets status and goes on, so the other outputs and the
    // summary still appear before the program exits with 1.
    if (traceOut && !traceOut->flush()) {
        Terminal::Say("could not write the trace to " + (opt.tracePath == "-" ? "standard output" : opt.tracePath) +
                      " (disk full?)");
        status = 1;
    }
    if (!opt.recordPath.empty()) {
        const std::vector<std::uint8_t> bytes = recorder.Bytes();
        std::ofstream out(opt.recordPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing before the test matters: the last buffered bytes are written by close, and an
        // error there would be missed by a test made earlier.
        out.close();
        if (!out) {
            Terminal::Say(std::string("could not write the recorded session to ") + opt.recordPath);
            status = 1;
        }
    }
    if (!opt.saveRunPath.empty() && sim::SaveRun(recorder.Bytes(), opt.saveRunPath, opt.link, report) != 0) status = 1;
    if (!opt.dumpPath.empty()) {
        if (opt.dumpPath == "-") {
            DumpScene(game.GetScene(), std::cout, SceneDumpStyle::JsonLines);
            if (!std::cout.flush()) {
                Terminal::Say("could not write the scene dump to standard output");
                status = 1;
            }
        } else {
            std::ofstream dump(opt.dumpPath);
            // A dump file that cannot be opened ends the program at once with 2, before the
            // summary. A write that fails later only sets status to 1.
            if (!dump) {
                Terminal::Say(std::string("cannot write the scene dump to ") + opt.dumpPath);
                return 2;
            }
            DumpScene(game.GetScene(), dump, SceneDumpStyle::JsonLines);
            dump.close();
            if (!dump) {
                Terminal::Say(std::string("could not write the scene dump to ") + opt.dumpPath + " (disk full?)");
                status = 1;
            }
        }
    }

    int won = 0, lost = 0, timedOut = 0, unfinished = 0;
    long long coins = 0;
    double seconds = 0.0;
    std::vector<int> rooms;
    std::map<int, int> reached;
    for (const sim::RunResult& r : results) {
        // A comparison adds 1 when true and 0 when false, so each run raises at most one of the
        // four counts.
        won += r.outcome == sim::RunOutcome::Won;
        lost += r.outcome == sim::RunOutcome::Lost;
        timedOut += r.outcome == sim::RunOutcome::TimedOut;
        unfinished += r.outcome == sim::RunOutcome::Unfinished;
        coins += r.coins;
        seconds += r.seconds;
        rooms.push_back(r.roomReached);
        ++reached[r.roomReached];
    }
    // Used only as a divisor; 1 stands in for an empty list so that the means and the percentage
    // come out as 0 instead of dividing by zero. With 3 wins in 8 runs the share is 100.0 * 3 / 8
    // = 37.5 %.
    const double n = results.empty() ? 1.0 : static_cast<double>(results.size());
    std::fprintf(report, "seed %llu, frame time %.6f s: %zu runs, won %d (%.1f %%), lost %d, timed out %d, unfinished %d\n",
                 static_cast<unsigned long long>(opt.seed), opt.frameTime, results.size(), won, 100.0 * won / n,
                 lost, timedOut, unfinished);
    std::fprintf(report, "median room reached %.1f; mean coins %.1f; game time %.1f s (%.1f s a run)\n",
                 Median(rooms), static_cast<double>(coins) / n, seconds, seconds / n);
    std::fprintf(report, "rooms reached:");
    // The map keeps its keys sorted, so rooms are listed in ascending order as room:count; " 3:2
    // 5:1" means two runs reached room 3 and one reached room 5.
    for (const auto& [room, count] : reached) std::fprintf(report, " %d:%d", room, count);
    std::fprintf(report, "\nbest room stored %d, lifetime coins stored %d\n", MetaSave::BestRoom(),
                 MetaSave::TotalCoins());

    if (opt.checkMemory) {
        const auto& samples = runner.Samples();
        // Comparing an early part with a late part needs a few samples, so fewer than 4 count as a
        // failed check and not as a pass. The test also guards the front() and back() calls below.
        if (samples.size() < 4) {
            std::fprintf(report, "memory check needs at least 4 runs (--runs 4 or more)\n");
            return 1;
        }
        const sim::MemorySample& first = samples.front();
        const sim::MemorySample& last = samples.back();
        std::fprintf(report,
                     "memory after each reset: %zu objects, %zu behaviours; pools %zu shots (peak %d in flight), "
                     "%zu popups (peak %d); live heap %zu -> %zu bytes\n",
                     last.objects, last.behaviours, last.projectilePool, game.Probe().maxActiveProjectiles,
                     last.popupPool, game.Probe().maxActivePopups, first.liveHeapBytes, last.liveHeapBytes);
        std::size_t firstHalf = 0, secondHalf = 0;
        // Starts at 1, leaving the first sample out of both peaks. With 6 samples, 1 and 2 go to
        // the first half and 3 to 5 to the second. The conditional picks which variable is
        // assigned. These peaks are only printed; the verdict comes from CheckMemory.
        for (std::size_t i = 1; i < samples.size(); ++i)
            (i < samples.size() / 2 ? firstHalf : secondHalf) =
                std::max(i < samples.size() / 2 ? firstHalf : secondHalf, samples[i].liveHeapBytes);
        std::fprintf(report, "live heap after the reset, peak of the first half %zu bytes, of the second half %zu bytes\n",
                     firstHalf, secondHalf);
        // The highest numbers of shots and popups seen in play are passed along with the request,
        // so the check has them beside the samples the runner collected.
        const auto problems =
            runner.CheckMemory(game.Probe().maxActiveProjectiles, game.Probe().maxActivePopups);
        for (const std::string& p : problems) std::fprintf(report, "memory: %s\n", p.c_str());
        if (!problems.empty()) return 1;
        std::fprintf(report, "memory flat across %zu runs\n", samples.size());
    }
    // Flat memory does not hide an earlier failure: a trace, recording or dump that could not be
    // written still gives exit code 1.
    return status;
}
