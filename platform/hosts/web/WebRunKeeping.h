#pragma once
// The web page's kept run: a RunKeeper over a store in the browser, with the
// progress store's guarantees. Each copy of the page takes a place (a Web
// Lock "mossglade-run-N", held while the page lives, so two tabs never both
// continue one run; the second takes the next place and its run is kept
// apart) and keeps its run there twice: one localStorage item (read at once)
// and one IndexedDB record written with strict durability (Chromium commits
// localStorage lazily, so a browser killed soon after a write would lose it).
// At start the two are read and the later write (by serial number) is the
// kept run. Taking the place is asynchronous: the title offers the run a
// moment after the first frame, and a run started before then is kept in
// the place once it is taken (the run found there is banked as a new run
// would bank it). The run is written at once when the page is hidden
// (visibilitychange), left (pagehide) or loses focus (its pause).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/RunStore.h"

class GameSession;
class RunKeeper;

class WebRunStore final : public RunStore {
public:
    static constexpr int Places = 4;
    static constexpr int KeptBackups = 10;

    Opened Open() override;
    bool Write(const std::vector<std::uint8_t>& bytes) override;
    void Clear() override;
    std::string Trouble() const override { return trouble; }

    // The page took place `place` (0: none could be taken) and read it.
    void Taken(int place);
    bool Ready() const { return ready; }
    // What was written before the place was taken goes there now.
    void WritePending();
    int Place() const { return place; }

private:
    bool ready = false;
    int place = 0;
    std::string trouble;
    std::vector<std::uint8_t> pending;  // written before the place was taken
    bool hasPending = false;
};

class WebRunKeeping {
public:
    WebRunKeeping();
    ~WebRunKeeping();
    // Asks the browser for a place; the title offers a kept run once it is read.
    // `elsewhere`: true while another game (a replay) holds the page, which
    // is then neither watched nor written.
    void Open(GameSession& session, std::function<bool()> elsewhere = {});
    [[gnu::noinline]] void AfterFrame(double realSeconds);  // (not inlined: see WebHost::Frame)
    void WriteNow();
    // Called from the page's JavaScript.
    void Taken(int place);
    std::string DebugJson() const;
    // Goes before the session does.
    void Close();

private:
    std::unique_ptr<WebRunStore> store;
    std::unique_ptr<RunKeeper> keeper;
    std::function<bool()> elsewhere;
};
