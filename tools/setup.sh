#!/usr/bin/env bash
# Installs what building and testing Mossglade needs on Debian, if it is missing.
# As root it runs apt-get itself; otherwise it prints the exact command to run.
#   tools/setup.sh            desktop game and tests (help2man writes the man pages)
#   tools/setup.sh --web      also the web build and its browser test
#   tools/setup.sh --package  also the Debian package and its checks
#   tools/setup.sh --fuzz     also Clang and libFuzzer for tools/fuzz.sh
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libstb-dev libfreetype-dev zlib1g-dev libgtest-dev
          libgmock-dev libbenchmark-dev fonts-dejavu-core libgles-dev libegl-dev
          libgl1-mesa-dri xvfb xauth help2man)
web=0
package=0
fuzz=0
for arg in "$@"; do
  case "$arg" in
    --web) web=1 ;;
    --package) package=1 ;;
    --fuzz) fuzz=1 ;;
    *) echo "usage: tools/setup.sh [--web] [--package] [--fuzz]" >&2; exit 2 ;;
  esac
done
if [[ $package -eq 1 ]]; then
  # dpkg-shlibdeps (dpkg-dev) and file for CPack's dependencies; the checks of
  # the menu entry, the metainfo and the package.
  packages+=(dpkg-dev file desktop-file-utils appstream lintian)
fi
if [[ $web -eq 1 ]]; then
  packages+=(emscripten chromium fonttools)
  # Node.js and npm may come from elsewhere than Debian (a newer npm conflicts
  # with Debian's package): only ask for them when the commands are missing.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
  command -v python3 >/dev/null 2>&1 || packages+=(python3)
fi
if [[ $fuzz -eq 1 ]]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Mossglade needs these Debian packages. Please run:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
