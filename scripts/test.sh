#!/usr/bin/env bash
# Sets up, builds and runs every test: the engine and game tests under AddressSanitizer and
# UndefinedBehaviorSanitizer with warnings as errors, and the scene checker; then, on a whole
# run (no ctest arguments), the browser test where the web build is present, and every fuzz
# target for a short while (REDRUN_FUZZ_SECONDS, 30 by default; 0 skips them).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="$root/build/test"
cd "$root"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --parallel "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"

# The browser test runs where the web build is present (scripts/web.sh made build/web).
if [ $# -eq 0 ] && [ -f "$root/build/web/index.html" ]; then
  "$root/scripts/web-test.sh"
fi

fuzz_seconds="${REDRUN_FUZZ_SECONDS:-30}"
if [ $# -eq 0 ] && [ "$fuzz_seconds" != 0 ]; then
  "$root/scripts/fuzz.sh" "$fuzz_seconds"
fi
