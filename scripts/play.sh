#!/usr/bin/env bash
# Sets up, builds and starts the game. Options are passed to the game (see `--help`).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="$root/build/release"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DREDRUN_TESTS=OFF -DREDRUN_BENCH=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target redrun
exec "$build/app/redrun" "$@"
