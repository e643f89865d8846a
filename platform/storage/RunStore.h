#pragma once
// Where a run in progress is kept: one place for this copy of the game, with
// the guarantees the progress file has (a write leaves the old or the new run,
// never a torn one; a failed write is told, never silent).
//
// Two copies of the game never both continue one kept run: Open() takes this
// copy's place under a lock held until the store goes; a copy that finds the
// kept run's place taken gets a place of its own (its run is kept apart), and
// offers no run to continue. A kept run this build cannot read (damaged,
// foreign, too large, newer) is put aside as a numbered backup, never read
// again and never lost, and Open() says in one line why it is not offered.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/KeptRunFile.h"

class RunStore {
public:
    struct Opened {
        std::optional<KeptRun> run;  // the run to offer, if any
        std::string notice;          // why a kept run is not offered ("" when none was there)
    };

    virtual ~RunStore() = default;
    // Takes this copy's place and reads what is kept there. Once.
    virtual Opened Open() = 0;
    // Keeps `bytes` (an encoded KeptRun) in place of what was kept. False when
    // it could not; Trouble() then says why.
    virtual bool Write(const std::vector<std::uint8_t>& bytes) = 0;
    // The run ended: nothing is kept any more.
    virtual void Clear() = 0;
    // Why the last write failed, in words for the player; "" after a good one.
    virtual std::string Trouble() const = 0;
};

// In the process only (tests, and a host with nowhere to keep files).
class MemoryRunStore : public RunStore {
public:
    Opened Open() override;
    bool Write(const std::vector<std::uint8_t>& bytes) override;
    void Clear() override { kept.reset(); }
    std::string Trouble() const override { return failing ? "the test store refuses writes" : ""; }

    std::optional<std::vector<std::uint8_t>> kept;
    bool failing = false;  // every write fails
    int writes = 0;
};

// Files in a folder: "run-1.bin" (up to run-4.bin for copies running at once),
// each with its lock "run-N.bin.lock" (flock, held while the store lives). A
// write goes to a fresh temporary file, is flushed to disk and renamed over
// the kept one. A file put aside becomes "run-N.bin.bad-K" (the next free
// number, never overwriting one; the last ten are kept).
class FileRunStore : public RunStore {
public:
    static constexpr int Places = 4;
    static constexpr int KeptBackups = 10;

    explicit FileRunStore(std::string folder);
    ~FileRunStore() override;
    FileRunStore(const FileRunStore&) = delete;
    FileRunStore& operator=(const FileRunStore&) = delete;

    Opened Open() override;
    bool Write(const std::vector<std::uint8_t>& bytes) override;
    void Clear() override;
    std::string Trouble() const override { return trouble; }

    // The file of the place taken ("" before Open, or when none could be).
    const std::string& Path() const { return path; }

private:
    std::string folder;
    std::string path;
    int lockFd = -1;
    std::string trouble;
};
