#!/usr/bin/env bash
# Sets up, builds and starts the game. Options are passed to the game (see `--help`).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="$root/build/release"
(cd "$root" && cmake --preset release >/dev/null)
cmake --build "$build" --parallel "$(nproc)" --target redrun
exec "$build/app/redrun" "$@"
