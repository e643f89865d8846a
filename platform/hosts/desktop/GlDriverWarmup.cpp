/*
 * Loads an EGL library by name at run time and starts a display on a worker thread. The
 * constructor launches Load at once; Load works on local variables, then publishes both handles
 * and the done flag together under the mutex. Wait and Warmed read that state under the same lock,
 * while Release first joins the worker and then closes the display before the library.
 */
#include "platform/hosts/desktop/GlDriverWarmup.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The few EGL 1.4 names used, as libEGL exports them (no EGL headers needed).
using EglDisplay = void*;
using EglBoolean = unsigned int;
using EglInt = std::int32_t;
using EglEnum = unsigned int;
constexpr EglEnum PlatformSurfacelessMesa = 0x31DD;  // EGL_PLATFORM_SURFACELESS_MESA
constexpr EglInt Extensions = 0x3055;                // EGL_EXTENSIONS
using GetProcAddress = void* (*)(const char*);
using QueryString = const char* (*)(EglDisplay, EglInt);
using GetPlatformDisplay = EglDisplay (*)(EglEnum, void*, const EglInt*);
using Initialize = EglBoolean (*)(EglDisplay, EglInt*, EglInt*);
using Terminate = EglBoolean (*)(EglDisplay);

// Matches whole space-separated names only: "EGL_EXT_a" is not found in "EGL_EXT_a_b", and the
// search goes on after that partial hit. A null list counts as empty.
bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name))
        if ((at == list || at[-1] == ' ') && (at[length] == '\0' || at[length] == ' ')) return true;
    return false;
}

template <class F>
F Symbol(void* library, const char* name) {
    return reinterpret_cast<F>(dlsym(library, name));
}

}  // namespace

GlDriverWarmup::GlDriverWarmup(std::string libraryToLoad)
    : libraryName(std::move(libraryToLoad)), worker([this] { Load(); }) {}

GlDriverWarmup::~GlDriverWarmup() { Release(); }

void GlDriverWarmup::Load() {
    void* opened = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    EglDisplay made = nullptr;
    if (opened != nullptr) {
        auto procAddress = Symbol<GetProcAddress>(opened, "eglGetProcAddress");
        auto queryString = Symbol<QueryString>(opened, "eglQueryString");
        auto initialize = Symbol<Initialize>(opened, "eglInitialize");
        auto terminate = Symbol<Terminate>(opened, "eglTerminate");
        // The client extensions are asked of no display at all.
        const char* clientExtensions = queryString != nullptr ? queryString(nullptr, Extensions) : nullptr;
        // An extension function is not sure to be exported by the library, so it is asked of
        // eglGetProcAddress, and only once the client extensions name the platform.
        auto platformDisplay = procAddress != nullptr && HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")
                                   ? reinterpret_cast<GetPlatformDisplay>(procAddress("eglGetPlatformDisplayEXT"))
                                   : nullptr;
        // Terminate is required here although only Release calls it, so no display is started that
        // could not be closed again.
        if (platformDisplay != nullptr && initialize != nullptr && terminate != nullptr) {
            made = platformDisplay(PlatformSurfacelessMesa, nullptr, nullptr);
            EglInt major = 0, minor = 0;
            if (made != nullptr && initialize(made, &major, &minor) == 0) made = nullptr;
        }
        // Closing the library here keeps a rule Release relies on: a display is only ever
        // published together with the library it came from.
        if (made == nullptr) {
            dlclose(opened);
            opened = nullptr;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    library = opened;
    display = made;
    done = true;
    doneChanged.notify_all();
}

bool GlDriverWarmup::Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a worker that finished before this call as well as spurious wakeups.
    // False means the second ran out with the worker still loading.
    return doneChanged.wait_for(lock, std::chrono::seconds(1), [this] { return done; });
}

bool GlDriverWarmup::Warmed() const {
    std::lock_guard<std::mutex> lock(mutex);
    return done && display != nullptr;
}

void GlDriverWarmup::Release() {
    // This join has no time limit, unlike Wait. After it no other thread writes the handles, so
    // they are read without the mutex.
    if (worker.joinable()) worker.join();
    if (display != nullptr) Symbol<Terminate>(library, "eglTerminate")(display);
    if (library != nullptr) dlclose(library);
    // Cleared handles make a later call, such as the destructor's after an explicit Release, do
    // nothing.
    display = library = nullptr;
}
