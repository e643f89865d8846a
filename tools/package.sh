#!/usr/bin/env bash
# Builds the Debian package of the game: build-package/mossglade_<version>_<arch>.deb
# (prefix /usr, stripped, built with Debian's hardening flags, dependencies from
# dpkg-shlibdeps). Install it with: sudo apt install ./build-package/mossglade_*.deb
#   MOSSGLADE_PACKAGE_BUILD=DIR tools/package.sh    build somewhere else
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --package
build="${MOSSGLADE_PACKAGE_BUILD:-build-package}"
jobs="$(nproc 2>/dev/null || echo 2)"

# The compiler and linker flags Debian builds its own packages with
# (fortified functions, stack protector, read-only relocations, bind now).
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS but not CPPFLAGS (_FORTIFY_SOURCE).
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
# A fresh configure, so the flags above are the ones in the cache.
rm -f "$build/CMakeCache.txt"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DMOSSGLADE_TESTS=OFF -DMOSSGLADE_BENCH=OFF
cmake --build "$build" -j "$jobs"
rm -f "$build"/mossglade_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/mossglade_*.deb)
echo "$deb"
