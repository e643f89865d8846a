#pragma once
// The system's GL driver loaded on a thread of its own while SDL starts.
//
// Most of a window's start is the GL driver being loaded when SDL makes the
// window: the dynamic loader maps the driver and its compiler libraries and
// binds tens of thousands of their symbols, on the main thread, after SDL's
// video start and before the context. A thread that opens an EGL display on
// Mesa's surfaceless platform (no window, no X connection) from the first
// moment loads the same driver files meanwhile; SDL's GLX or EGL path then
// finds them already loaded. Nothing is drawn through that display: it only
// exists until the game's own context is made, then it goes (Release).
//
// It is only a head start: no libEGL, no surfaceless platform (another vendor's
// driver), or a display that will not start all leave the window to load the
// driver as before, and say nothing.
//
// The window waits (at most a second) for the thread to be done before it is
// made (Wait), so the driver is never started on two threads at once.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class GlDriverWarmup {
public:
    // Starts loading through `library` on a thread of its own at once.
    explicit GlDriverWarmup(std::string library = "libEGL.so.1");
    // Releases (below) if not yet done.
    ~GlDriverWarmup();
    GlDriverWarmup(const GlDriverWarmup&) = delete;
    GlDriverWarmup& operator=(const GlDriverWarmup&) = delete;

    // Waits until the thread is done, for at most a second; true when it is.
    bool Wait();
    // Whether the thread opened a display, so that the driver is loaded (once Wait is true).
    bool Warmed() const;
    // Waits for the thread, closes its display and lets go of libEGL; the
    // driver stays as long as the game's own context uses it. Once only.
    void Release();

private:
    void Load();

    std::string libraryName;
    mutable std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    void* library = nullptr;
    void* display = nullptr;
    std::thread worker;  // last: starts once the fields above exist
};
