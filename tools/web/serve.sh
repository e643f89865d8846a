#!/usr/bin/env bash
# Builds the web version and serves it on http://localhost:8000/ (or $PORT).
# Open that address in a browser; on a phone on the same network use this
# machine's address instead (note: browsers only offer full screen, storage
# persistence and home-screen install on localhost or https).
#
#   tools/web/serve.sh [port]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
port="${1:-${PORT:-8000}}"
"$root/tools/web/build.sh"
echo "serve: http://localhost:$port/  (Ctrl+C to stop)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build-web/web"
