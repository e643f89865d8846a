// The web toolchain cannot search the host's /usr/include (it would pick the
// host's C library over Emscripten's), so the web preset adds only Debian's
// stb folder; this forwards the folder-qualified name used by PngWriter.
#pragma once
#include <stb_image_write.h>
