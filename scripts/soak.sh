#!/usr/bin/env bash
# Soak: plays every world headless with the autoplay bot for hours of game time, one process
# per world that restarts the world after every game over (`redrun --soak`), then prints a
# table per world: game hours, runs and how they ended, errors and warnings from the log (with
# their distinct texts), objects and resident memory at the start and end, wall time.
#
#   scripts/soak.sh [HOURS]     game hours per world (default 10, at most 100)
#
# The worlds are the scenes after the menu in game/scenes/build.json, so a new world joins
# without a change here. Exits non-zero when a world crashed, stood still, logged an error, or
# grew beyond the bounds:
#   SOAK_RSS_GROWTH_MB  resident memory at the end over that at the start (default 32)
#   SOAK_OBJECT_GROWTH  objects at the start of the last run over those at the first (default 0:
#                       every run starts from the same scene file)
# Other settings: SOAK_SEED (default 1), SOAK_OUT (default build/soak: logs per world),
# SOAK_JOBS (build jobs, default nproc), SOAK_POLL (seconds between progress lines, default 60).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
hours="${1:-10}"
seed="${SOAK_SEED:-1}"
rss_bound_mb="${SOAK_RSS_GROWTH_MB:-32}"
object_bound="${SOAK_OBJECT_GROWTH:-0}"
out="${SOAK_OUT:-$root/build/soak}"
poll="${SOAK_POLL:-60}"
seconds="$(awk -v h="$hours" 'BEGIN { printf "%.3f", h * 3600 }')"

"$root/scripts/install-deps.sh"
build="$root/build/release"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DREDRUN_TESTS=OFF -DREDRUN_BENCH=OFF >/dev/null
fi
cmake --build "$build" --parallel "${SOAK_JOBS:-$(nproc)}" --target redrun
redrun="$build/app/redrun"

# The build list's files in order; the worlds are those after the menu.
mapfile -t scenes < <(grep -o '"[^"]*\.json"' "$root/game/scenes/build.json" | tr -d '"')
worlds=()
after_menu=0
for i in "${!scenes[@]}"; do
  if [ "$after_menu" = 1 ]; then worlds+=("$i"); fi
  if [ "${scenes[$i]}" = "menu.json" ]; then after_menu=1; fi
done
if [ "${#worlds[@]}" = 0 ]; then
  echo "soak: no worlds after menu.json in game/scenes/build.json" >&2
  exit 2
fi

rm -rf "$out"
mkdir -p "$out"
echo "soak: ${hours} h of game time in scenes ${worlds[*]} (seed $seed), logs in $out"
pids=()
for w in "${worlds[@]}"; do
  dir="$out/scene$w"
  mkdir -p "$dir/data"
  (
    start=$(date +%s.%N)
    rc=0
    "$redrun" --soak --autoplay --scene "$w" --seed "$seed" --seconds "$seconds" \
      --data-dir "$dir/data" >"$dir/stdout" 2>"$dir/stderr" || rc=$?
    echo "$rc" >"$dir/rc"
    awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }' >"$dir/wall"
  ) &
  pids+=("$!")
done

# Progress while they play: runs so far per world, every SOAK_POLL seconds.
running() {
  for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && return 0; done
  return 1
}
waited=0
while running; do
  sleep 1
  waited=$((waited + 1))
  [ $((waited % poll)) = 0 ] || continue
  line="soak: $(date +%T)"
  for w in "${worlds[@]}"; do
    line+="  scene $w: $(grep -c '"run":' "$out/scene$w/stdout" 2>/dev/null || true) runs"
  done
  echo "$line"
done
wait "${pids[@]}" || true

# A number field of a one-line JSON object.
field() { grep -o "\"$1\":[^,}]*" <<<"$2" | head -n 1 | cut -d: -f2 | tr -d '"'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

failed=0
table=$(printf '%-6s %7s %6s %18s %6s %8s %24s %20s %6s\n' scene hours runs \
  'died/caged/boss' errors warnings 'objects start/last/max' 'RSS MB start/end' 'wall')
for w in "${worlds[@]}"; do
  dir="$out/scene$w"
  rc=$(cat "$dir/rc")
  summary=$(tail -n 1 "$dir/stdout" 2>/dev/null || true)
  errors=$(grep -c '^\[error\]' "$dir/stderr" || true)
  warnings=$(grep -c '^\[warning\]' "$dir/stderr" || true)
  # What is neither info nor warning on stderr is a failure too (the program's own refusals,
  # a sanitizer's or the C++ runtime's last words).
  others=$(grep -vc '^\[\(info\|warning\|error\)\]' "$dir/stderr" || true)
  errors=$((errors + others))
  reasons=()
  [ "$rc" = 0 ] || reasons+=("exit code $rc")
  [ "$errors" = 0 ] || reasons+=("$errors errors")
  if [[ "$summary" != *'"objects_start"'* ]]; then
    reasons+=("no summary line")
    table+=$(printf '\n%-6s %7s' "$w" '-')
  else
    secs=$(field seconds "$summary")
    runs=$(field runs "$summary")
    died=$(grep -c '"ended":"died"' "$dir/stdout" || true)
    caged=$(grep -c '"ended":"caged"' "$dir/stdout" || true)
    boss=$(grep -c '"ended":"boss"' "$dir/stdout" || true)
    # The summary line's own ending is the unfinished last run, not counted above.
    [[ "$summary" == *'"ended":"running"'* ]] || case "$summary" in
      *'"ended":"died"'*) died=$((died - 1)) ;;
      *'"ended":"caged"'*) caged=$((caged - 1)) ;;
      *'"ended":"boss"'*) boss=$((boss - 1)) ;;
    esac
    o_start=$(field objects_start "$summary")
    o_last=$(field objects_last_run_start "$summary")
    o_max=$(field objects_max "$summary")
    r_start=$(field rss_kb_start "$summary")
    r_end=$(field rss_kb_end "$summary")
    [ "$(field stuck "$summary")" = false ] || reasons+=("game time stood still")
    awk -v s="$secs" -v t="$seconds" 'BEGIN { exit !(s + 0.001 >= t) }' ||
      reasons+=("only ${secs} s of game time")
    [ $((o_last - o_start)) -le "$object_bound" ] ||
      reasons+=("objects at a run's start grew from $o_start to $o_last")
    [ $((r_end - r_start)) -le $((rss_bound_mb * 1024)) ] ||
      reasons+=("memory grew by $(mb $((r_end - r_start))) MB")
    table+=$(printf '\n%-6s %7.2f %6s %18s %6s %8s %24s %20s %5ss' "$w" \
      "$(awk -v s="$secs" 'BEGIN { print s / 3600 }')" "$runs" "$died/$caged/$boss" \
      "$errors" "$warnings" "$o_start/$o_last/$o_max" "$(mb "$r_start")/$(mb "$r_end")" \
      "$(cat "$dir/wall")")
  fi
  if [ "$((errors + warnings))" -gt 0 ]; then
    echo "scene $w: distinct errors and warnings (count, text):"
    grep -v '^\[info\]' "$dir/stderr" | sort | uniq -c | sort -rn | head -n 40
  fi
  if [ "${#reasons[@]}" -gt 0 ]; then
    failed=1
    echo "scene $w FAILED: $(IFS=';'; echo "${reasons[*]}")"
  fi
done
echo
echo "$table"
echo "(objects: at the first run's start / at the last run's start / the highest;"
echo " bounds: objects +$object_bound, memory +$rss_bound_mb MB)"
exit "$failed"
