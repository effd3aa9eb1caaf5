#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build/fuzz) and runs each for a while on a scratch copy
# of its corpus in fuzz/corpus/, all at once; prints per target the inputs executed, the
# coverage reached and any finding (the file of the input that failed). Fails on a finding.
#
#   scripts/fuzz.sh [--merge] [seconds] [target...]
#
# seconds: per target, 60 unless given. target: scene_loader, player_prefs, options,
# audio_clip, recording (all unless given). --merge adds the new inputs that reach new coverage to fuzz/corpus/ after the
# run. FUZZ_ARGS passes more libFuzzer flags (e.g. FUZZ_ARGS=-only_ascii=1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
all_targets=(scene_loader player_prefs options audio_clip recording)

merge=0
seconds=60
targets=()
for a in "$@"; do
  case "$a" in
    --merge) merge=1 ;;
    *[!0-9]* | '') targets+=("$a") ;;
    *) seconds="$a" ;;
  esac
done
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  if [ ! -d "$root/fuzz/corpus/$t" ]; then
    echo "fuzz: no target \"$t\" (have: ${all_targets[*]})" >&2
    exit 2
  fi
done

"$root/scripts/install-deps.sh"

build="$root/build/fuzz"
# -O1 with assertions kept, what libFuzzer is meant to run on; line tables only, which is what
# a sanitizer's report needs and a fraction of the time of full debug information.
(cd "$root" && cmake --preset fuzz >/dev/null)
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
  --target "${build_targets[@]}" | grep -v '^\[' || true
for t in "${build_targets[@]}"; do
  [ -x "$build/fuzz/$t" ] || { echo "fuzz: $t did not build" >&2; exit 1; }
done

export ASAN_OPTIONS="abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# The targets write their scratch files (an input as a scene file, a settings store) to a
# temporary folder of their own, in memory when there is one; a crashed run leaves its files
# there, so the folder goes when the script ends.
tmp_base="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp_base=/dev/shm
scratch="$(mktemp -d "$tmp_base/redrun-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

runs="$build/runs"
pids=()
for t in "${targets[@]}"; do
  run="$runs/$t"
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/findings"
  cp "$root/fuzz/corpus/$t/"* "$run/corpus/"
  flags=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$run/findings/")
  [ -f "$root/fuzz/$t.dict" ] && flags+=(-dict="$root/fuzz/$t.dict")
  # Scene files may grow past the default 4 KB: deep nesting and long texts need the room; an
  # Ogg file's setup header alone is about that size, and two seconds of a recorded finger more.
  case "$t" in scene_loader | audio_clip | recording) flags+=(-max_len=16384) ;; esac
  mkdir -p "$scratch/$t"
  (
    start=$(date +%s)
    rc=0
    # shellcheck disable=SC2086
    TMPDIR="$scratch/$t" "$build/fuzz/fuzz_$t" "${flags[@]}" ${FUZZ_ARGS:-} "$run/corpus" \
      >"$run/log" 2>&1 || rc=$?
    echo $(($(date +%s) - start)) >"$run/seconds"
    exit "$rc"
  ) &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  run="$runs/$t"
  rc=0
  wait "${pids[$i]}" || rc=$?
  # The last status line: "#N  ... cov: C ft: F corp: K/..." (fork mode: "#N: cov: ...").
  last="$(grep -E '^#[0-9]+' "$run/log" | tail -1 || true)"
  executed="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$run/log" | tail -1 |
    grep -o '[0-9]*$' || true)"
  [ -n "$executed" ] || executed="$(sed -E 's/^#([0-9]+).*/\1/' <<<"$last")"
  status="$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' <<<"$last" || true)"
  findings=("$run/findings/"*)
  [ -e "${findings[0]}" ] || findings=()
  ran="$(cat "$run/seconds" 2>/dev/null || true)"
  echo "fuzz: $t: ${executed:-?} inputs in ${ran:-?} s; ${status:-no coverage line}"
  if [ "$rc" -ne 0 ] || [ ${#findings[@]} -gt 0 ]; then
    failed=1
    for f in "${findings[@]}"; do echo "fuzz: $t: FINDING $f"; done
    # The cause: an escaped exception's text, a sanitizer's report, else libFuzzer's own word.
    for cause in '^ *what\(\): ' 'runtime error' '^==[0-9]+==ERROR: [A-Za-z]+Sanitizer' \
      '^==[0-9]+==ERROR: libFuzzer'; do
      if line="$(grep -m1 -E "$cause" "$run/log")"; then
        echo "fuzz: $t:   $line"
        break
      fi
    done
    echo "fuzz: $t: log in $run/log (exit $rc)"
  fi
  if [ "$merge" -eq 1 ]; then
    TMPDIR="$scratch/$t" "$build/fuzz/fuzz_$t" -merge=1 -timeout=10 -rss_limit_mb=2048 \
      "$root/fuzz/corpus/$t" "$run/corpus" >"$run/merge.log" 2>&1 &&
      echo "fuzz: $t: merged into fuzz/corpus/$t ($(ls "$root/fuzz/corpus/$t" | wc -l) inputs)"
  fi
done
exit "$failed"
