#!/usr/bin/env bash
# Builds the web version and serves it on http://localhost:8000/ (or $PORT).
#
#   tools/web/serve.sh [--lan] [port]
#
# Without --lan the page is served to this machine only (127.0.0.1). With
# --lan it is served on every interface, and the address to open on a phone on
# the same network is printed. Browsers only run the service worker (offline
# play) and offer home-screen install, full screen and storage persistence on
# https or on localhost: over plain http from another device the game plays,
# but only online and from the browser. For those, put the page behind https
# (any static host or a TLS-terminating proxy serves build-web/web as it is).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bind=127.0.0.1
port="${PORT:-8000}"
for arg in "$@"; do
  case "$arg" in
    --lan) bind=0.0.0.0 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *[!0-9]*|'') echo "serve: unknown argument '$arg' (expected --lan or a port number)" >&2; exit 2 ;;
    *) port="$arg" ;;
  esac
done
"$root/tools/web/build.sh"
echo "serve: http://localhost:$port/  (Ctrl+C to stop)"
if [ "$bind" = 0.0.0.0 ]; then
  # The machine's IPv4 addresses on its networks (the server listens on IPv4;
  # loopback and link-local left out).
  addresses="$(hostname -I 2>/dev/null || true)"
  found=0
  for address in $addresses; do
    case "$address" in
      *:*|127.*|169.254.*) continue ;;
    esac
    echo "serve: on a phone on the same network: http://$address:$port/"
    found=1
  done
  [ "$found" = 1 ] || echo "serve: no network address found; is this machine on a network?"
  echo "serve: note: over plain http a phone plays online only; offline play and home-screen install need https"
fi
exec python3 -m http.server "$port" --bind "$bind" --directory "$root/build-web/web"
