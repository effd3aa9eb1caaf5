#!/usr/bin/env bash
# The page's benchmarks in headless Chromium (not timed tests): how soon the first frame comes,
# cold and warm, at ratio 1 and 3, at full CPU and slowed 4×, and over a phone's network
# (tests/web/bench_start.mjs); then the frame times per world (tests/web/bench_frames.mjs,
# where it exists). Builds the page first (scripts/web.sh --build-only) unless WEB_BENCH_DIR
# names a built page folder. Figures go to build/web-bench/; the machine's load is printed
# before and after, since the figures move with it. Extra arguments go to bench_start.mjs
# (--runs 5, --cases 412x915@2.6, --cpu 6, --network 0).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${WEB_BENCH_DIR:-}"
if [[ -z "$dir" ]]; then
  "$root/scripts/web.sh" --build-only
  dir="$root/build/web"
fi
out="$root/build/web-bench"
cd "$root/tests/web"
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --silent
fi
echo "web bench: load before: $(uptime)"
node bench_start.mjs --dir "$dir" --out "$out" "$@"
if [[ -f bench_frames.mjs ]]; then
  node bench_frames.mjs --dir "$dir" --out "$out"
fi
echo "web bench: load after: $(uptime)"
