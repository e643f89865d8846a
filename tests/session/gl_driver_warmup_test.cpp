// The GL driver's head start (GlDriverWarmup) is only ever a head start: a
// library that is not there, or one that is no EGL, leaves nothing loaded and
// says nothing; whatever it finds, the wait ends and letting go is safe, more
// than once, and never leaves its thread running.

#include <gtest/gtest.h>

#if MG_DESKTOP_WARMUP

#include <string>
#include <vector>

#include "platform/hosts/desktop/GlDriverWarmup.h"

TEST(GlDriverWarmup, WithoutAnEglLibraryNothingIsWarmedAndTheWaitEnds) {
    struct Case {
        const char* what;
        std::string library;
    };
    const std::vector<Case> cases = {
        {"no such library", "libmossglade-no-such-egl.so.1"},
        {"a library that is no EGL", "libm.so.6"},
        {"an empty name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlDriverWarmup warmup(c.library);
        EXPECT_TRUE(warmup.Wait());
        EXPECT_FALSE(warmup.Warmed());
        warmup.Release();
        warmup.Release();  // a second time does nothing
        EXPECT_FALSE(warmup.Warmed());
    }
    // Never waited for nor let go of (SDL found no display): it goes with its thread.
    { GlDriverWarmup gone("libmossglade-no-such-egl.so.1"); }
}

TEST(GlDriverWarmup, TheSystemsEglIsOpenedOrLeftAloneAndLetGoOfEitherWay) {
    // Whether this machine's libEGL has the surfaceless platform or not, the
    // wait ends, and once let go of there is no display left.
#if defined(__SANITIZE_ADDRESS__)
    // The system's GL driver keeps allocations its own unloading leaves behind,
    // which LeakSanitizer would call ours; the desktop smoke tests run the real
    // driver under the address sanitizer with leak checks off instead.
    GTEST_SKIP() << "the system's GL driver under LeakSanitizer";
#endif
    GlDriverWarmup warmup;
    EXPECT_TRUE(warmup.Wait());
    warmup.Release();
    EXPECT_FALSE(warmup.Warmed());
}

#endif  // MG_DESKTOP_WARMUP
