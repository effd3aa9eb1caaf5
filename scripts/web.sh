#!/usr/bin/env bash
# Builds the game as a web page into build/web/ (with the desktop program in build/release, which
# draws the pictures of the page's first frame) and serves it on this machine only, compressed
# as a host would serve it (scripts/web_serve.py).
#   scripts/web.sh               libraries (scripts/web-deps.sh), page, then serve it
#   scripts/web.sh --build-only  the same without serving
# The port is $PORT (default 8080); build jobs are $WEB_JOBS (default 3).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
serve=1
case "${1:-}" in
    "") ;;
    --build-only) serve=0 ;;
    *) echo "usage: scripts/web.sh [--build-only]" >&2; exit 2 ;;
esac
jobs="${WEB_JOBS:-3}"
# emcc's JavaScript optimiser needs Debian's acorn (node-acorn), see web-deps.sh.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

"$root/scripts/install-deps.sh" web
WEB_DEPS_JOBS="$jobs" "$root/scripts/web-deps.sh"
cd "$root"
# The desktop program draws the menu's first frame for the canvas sizes most phones get, and the
# page ships those pictures (app/web/page.cmake).
cmake --preset release >&2
cmake --build build/release --parallel "$jobs" --target redrun >&2
pictures="$root/build/release/app/redrun"
if [[ ! -f build/web/CMakeCache.txt ]]; then
    emcmake cmake --preset web -DREDRUN_WEB_PICTURES_PROGRAM="$pictures" >&2
elif ! grep -qxF "REDRUN_WEB_PICTURES_PROGRAM:FILEPATH=$pictures" build/web/CMakeCache.txt; then
    cmake -DREDRUN_WEB_PICTURES_PROGRAM="$pictures" build/web >&2
fi
cmake --build build/web --parallel "$jobs" --target redrun

[[ $serve -eq 1 ]] || exit 0
port="${PORT:-8080}"
# As a host would: the build's compressed copies with their Content-Encoding.
exec python3 "$root/scripts/web_serve.py" --port "$port" --directory build/web
