#!/usr/bin/env bash
# The performance table: the engine's costs against baselines that do the same work without it
# (bare SDL, raw Box2D, hand-written loops), as ratios taken in one run, since these machines
# are shared and absolute times do not hold from run to run.
#
#   scripts/bench.sh
#
# Instruction counts come from callgrind with instrumentation on around the measured frames
# only (bench/probes/probe_main.cpp): per frame = (count for 2K frames - count for K) / K.
# The wall column alternates blocks of engine and baseline frames in one process. Start-up,
# the menu's CPU time and memory run the program itself, in a window under Xvfb (or $DISPLAY).
# Builds build/bench (Release) and installs nothing: it says what is missing (valgrind,
# Xvfb, GNU time) and leaves those rows out. Settings: BENCH_JOBS (build jobs, default 4),
# BENCH_STARTS (later start-ups of each program, default 11), BENCH_FIRST_STARTS (first
# start-ups, each from a fresh data folder, default 5), BENCH_OUT (default build/bench/results:
# callgrind files, their top functions, logs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench"
out="${BENCH_OUT:-$build/results}"
starts="${BENCH_STARTS:-11}"
mkdir -p "$out"

missing=()
have() { command -v "$1" >/dev/null 2>&1; }
have valgrind && have callgrind_annotate || missing+=("valgrind (instruction rows)")
have Xvfb || [ -n "${DISPLAY:-}" ] || missing+=("xvfb (start-up and menu CPU rows)")
[ -x /usr/bin/time ] || missing+=("time, GNU /usr/bin/time (memory and menu CPU rows)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench: missing, so their rows are left out: ${missing[*]}" >&2
  echo "bench: on Debian: sudo apt-get install valgrind xvfb time" >&2
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DREDRUN_BENCH=ON \
    -DREDRUN_TESTS=OFF >/dev/null
fi
cmake --build "$build" --parallel "${BENCH_JOBS:-4}" --target redrun redrun_probe \
  redrun_bare_start >"$out/build.log" || { cat "$out/build.log" >&2; exit 1; }
probe="$build/bench/redrun_probe"
redrun="$build/app/redrun"
bare="$build/bench/redrun_bare_start"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
svg="$root/game/resources/Backgrounds/MenuBackground.svg"

rows=()  # figure|engine|baseline|ratio|goal|holds|wall
# ratio A B GOAL: A / B to 3 places (4 when close to 1), and whether it is at most GOAL.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { r = a / b; printf (r < 1.2 ? "%.4f" : "%.3f"), r }'; }
holds() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "yes" : "no") }'; }

# --- Instructions per frame (callgrind) ---
# name:K pairs; the sprites are slow under valgrind, so fewer frames.
declare -A frames=([sprites-engine]=10 [sprites-sdl]=10 [physics-engine]=50
  [physics-box2d]=50 [objects-200]=50 [objects-50]=50 [routines-engine]=300
  [routines-hand]=300)
declare -A per_frame allocs
if have valgrind; then
  echo "bench: instruction counts under callgrind (about a minute)..." >&2
  pids=()
  for name in "${!frames[@]}"; do
    k=${frames[$name]}
    for n in "$k" "$((2 * k))"; do
      valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/$name.$n.callgrind" \
        "$probe" run "$name" "$n" >"$out/$name.$n.json" 2>"$out/$name.$n.log" &
      pids+=($!)
      # Four at a time: the machine is shared.
      if [ ${#pids[@]} -ge 4 ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
    done
  done
  for p in "${pids[@]}"; do wait "$p"; done
  total() { awk '/^totals:/ { print $2 }' "$1"; }
  for name in "${!frames[@]}"; do
    k=${frames[$name]}
    one=$(total "$out/$name.$k.callgrind")
    two=$(total "$out/$name.$((2 * k)).callgrind")
    per_frame[$name]=$(( (two - one) / k ))
    a=$(grep -o '"allocations": [0-9]*' "$out/$name.$((2 * k)).json" | awk '{ print $2 }')
    allocs[$name]=$(awk -v a="$a" -v n=$((2 * k)) 'BEGIN { printf "%.2f", a / n }')
    callgrind_annotate --inclusive=no "$out/$name.$((2 * k)).callgrind" 2>/dev/null |
      head -40 >"$out/$name.top.txt" || true
  done
fi

# wall A B: the in-process alternating ratio.
wall() { "$probe" wall "$1" "$2" 15 | grep -o '"ratio": [0-9.]*' | awk '{ printf "%.3f", $2 }'; }

instruction_row() {  # figure engine-name baseline-name goal wall
  local e=${per_frame[$2]:-} b=${per_frame[$3]:-}
  if [ -z "$e" ]; then rows+=("$1|-|-|-|≤ $4|not run|$5"); return; fi
  local r; r=$(ratio "$e" "$b")
  rows+=("$1|$e|$b|$r|≤ $4|$(holds "$r" "$4")|$5")
}
echo "bench: wall-clock blocks..." >&2
instruction_row "100 sprites drawn, instructions/frame ÷ bare SDL" sprites-engine sprites-sdl \
  1.02 "$(wall sprites-engine sprites-sdl)"
instruction_row "physics, 150 bodies + 50 triggers, instructions/step ÷ raw Box2D" \
  physics-engine physics-box2d 1.10 "$(wall physics-engine physics-box2d)"
# Two engines cannot be current in one process: no wall column for this pair.
instruction_row "headless frame, 200 live + 200 pooled ÷ 50 + 50, instructions/frame" \
  objects-200 objects-50 4.5 "-"
if [ -n "${allocs[objects-200]:-}" ]; then
  rows+=("heap allocations/frame after 120 frames, 200-object probe|${allocs[objects-200]}|-|-|0|$(awk -v a="${allocs[objects-200]}" 'BEGIN { print (a == 0 ? "yes" : "no") }')|-")
fi
instruction_row "200 routine timers, instructions/tick ÷ hand-written timers" routines-engine \
  routines-hand 1.5 "$(wall routines-engine routines-hand)"

# --- The program in a window: start-up and the static menu's CPU time ---
xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && have Xvfb; then
  display=":$(( 90 + RANDOM % 400 ))"
  Xvfb "$display" -screen 0 1080x1920x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  sleep 1
fi
ms_now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
if [ -n "${DISPLAY:-}" ]; then
  echo "bench: $starts start-ups of each program in turn..." >&2
  # A fresh data folder: the first start finds nothing the game made on an earlier one. The
  # graphics driver's shader cache (under XDG_CACHE_HOME) is the machine's, not the game's:
  # one start of each program, not counted, fills it for both, so that the first start is the
  # game's own first-start work (its stores made, its pictures read or rasterised) and not the
  # driver compiling what the bare program then finds compiled.
  home="$(mktemp -d)"
  export SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data"
  REDRUN_EXIT_AFTER_FIRST_FRAME=1 "$redrun" --scene 1 --data-dir "$home/warm-up" \
    >>"$out/start.log" 2>&1
  "$bare" "$font" "$svg" >>"$out/start.log" 2>&1
  # First starts, each from a fresh data folder of its own: a single one would be one sample of
  # a shared machine's noise.
  first_ms=() first_bare_ms=()
  for ((i = 0; i < ${BENCH_FIRST_STARTS:-5}; i++)); do
    t=$(ms_now)
    REDRUN_EXIT_AFTER_FIRST_FRAME=1 "$redrun" --scene 1 --data-dir "$home/first-$i" \
      >>"$out/start.log" 2>&1
    first_ms+=($(( ($(ms_now) - t) / 1000000 )))
    t=$(ms_now)
    "$bare" "$font" "$svg" >>"$out/start.log" 2>&1
    first_bare_ms+=($(( ($(ms_now) - t) / 1000000 )))
  done
  engine_ms=() bare_ms=()
  for ((i = 0; i < starts; i++)); do
    t=$(ms_now)
    REDRUN_EXIT_AFTER_FIRST_FRAME=1 "$redrun" --scene 1 --data-dir "$home/redrun" \
      >>"$out/start.log" 2>&1
    engine_ms+=($(( ($(ms_now) - t) / 1000000 )))
    t=$(ms_now)
    "$bare" "$font" "$svg" >>"$out/start.log" 2>&1
    bare_ms+=($(( ($(ms_now) - t) / 1000000 )))
  done
  echo "first starts, engine ms: ${first_ms[*]}; bare ms: ${first_bare_ms[*]}" >"$out/start.txt"
  echo "engine ms: ${engine_ms[*]}; bare ms: ${bare_ms[*]}" >>"$out/start.txt"
  e=$(printf '%s\n' "${first_ms[@]}" | median)
  b=$(printf '%s\n' "${first_bare_ms[@]}" | median)
  r=$(ratio "$e" "$b")
  rows+=("first start to first menu frame, ms (median) ÷ bare SDL|$e|$b|$r|≤ 1.3|$(holds "$r" 1.3)|-")
  e=$(printf '%s\n' "${engine_ms[@]:1}" | median)
  b=$(printf '%s\n' "${bare_ms[@]:1}" | median)
  r=$(ratio "$e" "$b")
  rows+=("later starts to first menu frame, ms (median) ÷ bare SDL|$e|$b|$r|≤ 1.15|$(holds "$r" 1.15)|-")

  if [ -x /usr/bin/time ]; then
    echo "bench: the static menu's CPU time..." >&2
    # CPU seconds per second of the menu: the difference of a 2 s and an 8 s run, so the
    # start-up cancels out.
    cpu_run() {
      SDL_RENDER_DRIVER="${BENCH_MENU_RENDERER:-software}" \
        /usr/bin/time -f "%U %S %e" -o "$out/menu.$1.time" "$redrun" --scene 1 --seconds "$1" \
        --data-dir "$home/redrun" >>"$out/menu.log" 2>&1
      cat "$out/menu.$1.time"
    }
    read -r u2 s2 e2 < <(cpu_run 2)
    read -r u8 s8 e8 < <(cpu_run 8)
    c=$(awk -v a="$u2" -v b="$s2" -v c="$u8" -v d="$s8" -v x="$e2" -v y="$e8" \
      'BEGIN { printf "%.3f", (c + d - a - b) / (y - x) }')
    rows+=("CPU s per second of the static menu (window, no vsync)|$c|-|-|≤ 0.25|$(holds "$c" 0.25)|-")
  fi
  rm -rf "$home"
fi

# --- Peak memory of a screenshot of world 0 ---
if [ -x /usr/bin/time ]; then
  echo "bench: peak memory of a screenshot of world 0..." >&2
  home="$(mktemp -d)"
  /usr/bin/time -v -o "$out/memory.time" "$redrun" --scene 2 --seconds 3 \
    --screenshot "$home/shot.png" --data-dir "$home" >"$out/memory.log" 2>&1
  kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$out/memory.time")
  mb=$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')
  rows+=("peak resident memory, screenshot of world 0 at 3 s, MB|$mb|-|-|≤ 60|$(holds "$mb" 60)|-")
  rm -rf "$home"
fi

# --- The table ---
{
  echo "| figure | engine | baseline | ratio | goal | holds | wall ratio |"
  echo "|---|---|---|---|---|---|---|"
  for row in "${rows[@]}"; do echo "| ${row//|/ | } |"; done
} | tee "$out/table.md"
echo "bench: callgrind files and top functions (*.top.txt) in $out" >&2
