#!/usr/bin/env bash
# The browser test: builds the web page (scripts/web.sh --build-only) and the desktop program
# (build/release), then plays the page in headless Chromium on an emulated phone
# (tests/web/browser_test.mjs): the splash, the manifest and its icons, sharing, a drag, a run
# to its game-over panel with its vibrations and screen lock, progress kept across reloads, each
# world's desktop recording replayed to the desktop's summary line, an offline visit, a new
# build taking over at the next start, and a notched phone's screen; then the page signing in to
# a real redrun-server, a run played in it verified and ranked there, shown on the page's board
# and watched (tests/web/online_test.mjs).
# Screenshots and report.json go to build/web-test/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" web
"$root/scripts/web.sh" --build-only

release="$root/build/release"
(cd "$root" && cmake --preset release >/dev/null)
cmake --build "$release" --parallel "$(nproc)" --target redrun redrun-server

cd "$root/tests/web"
# The test's one package, at the version the lock file names.
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --silent
fi
node browser_test.mjs --dir "$root/build/web" --out "$root/build/web-test" \
  --desktop "$release/app/redrun"
# The page signing in to a real server through the browser's fetch.
exec node online_test.mjs --dir "$root/build/web" --out "$root/build/web-test" \
  --server "$release/server/redrun-server"
