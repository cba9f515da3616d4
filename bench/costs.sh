#!/usr/bin/env bash
# The game's cost figures, measured the same way every time, for a build folder
# (benches included: scripts/setup with no target builds them):
#   bench/costs.sh BUILD [LABEL]
# One line a figure: LABEL, the figure's name, its value, its unit. LABEL is
# the build folder's name if not given. Instruction counts are callgrind's
# (valgrind --tool=callgrind; Ir):
#   touch.number, touch.name  a touch that changes nothing (bench_touch: its
#                 1000 noOpTouch calls, collected alone, / 1000)
#   touch.script.number, touch.script.name  the same touches in a script
#                 (--script, not --verbose): a script of 2N such touches less
#                 one of N (N = 500), / N (the touch, its frame, its screen's
#                 digest and the decision that nothing happened; a touch's
#                 share moves some 10% with N: compare at the same N)
#   game          the whole game: the player on the joined level scripts
#                 (tests/e2e/full-game.cmake), every thread
#   frame.wait    an idle frame of a script on the main menu: `wait 2N` less
#                 `wait N` (N = 5000), / N, every thread (short waits are
#                 swayed by a run's other costs: 100 frames read 150-380)
#   frame.tick    an idle tick (bench_runtime IdleFrame: rt::Runtime::tick()
#                 collected alone, / its 100000 ticks)
#   icons.run, icons.download  the main menu's more-games strip of 64 large
#                 icons (1000 x 1000 noise near the byte limit, written by
#                 bench_moregames --write-large-strip, served by pubserver,
#                 `wait 200` on a fresh data folder): the whole run, every
#                 thread, and the download thread's own (--separate-threads)
#   flush.75000, flush.100000  a store flush per key (bench_store ManyKeys:
#                 flushOfManyKeys inclusive on the main thread, / 5 x keys)
# and as the system counts them (not under valgrind), of the whole game's run
# (game.*) and of the strip's (icons.*):
#   .peak         peak resident memory (/usr/bin/time -v, KiB)
#   .faults       page faults, minor and major (/usr/bin/time -v)
#   .syscalls     system calls, every thread (strace -c -f)
# A script's figures are the median of three runs of each script.
# valgrind, strace and GNU time are measuring tools, not the game's: missing
# ones are installed with apt-get. The run takes 2-3 minutes; its files go to
# a folder in BUILD (a real disk: the store's files are synced), removed at
# the end.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -d "$1" ]; then
  echo "usage: bench/costs.sh BUILD [LABEL]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
label="${2:-$(basename "$build")}"
src="$(cd "${BASH_SOURCE[0]%/*}/.." && pwd)"
escape="$build/app/escape"
for f in "$escape" "$build/tools/pubserver" "$build/bench/bench_touch" "$build/bench/bench_runtime" \
  "$build/bench/bench_moregames" "$build/bench/bench_store"; do
  [ -x "$f" ] || { echo "costs: $f is missing (build everything: scripts/setup)" >&2; exit 2; }
done

missing=()
command -v valgrind >/dev/null || missing+=(valgrind)
command -v strace >/dev/null || missing+=(strace)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends "${missing[@]}" >&2
fi

work="$(mktemp -d "$build/costs.XXXXXX")"
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

say() { printf '%s\t%s\t%s\t%s\n' "$label" "$1" "$2" "$3"; }
# The collected instructions of a callgrind output file.
total() { sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$1"; }
# A over B, to D decimals.
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-1}" 'BEGIN { printf "%.*f", d, a / b }'; }
cg() { valgrind --tool=callgrind "$@" >"$work/out.log" 2>&1 || { cat "$work/out.log" >&2; return 1; }; }

# A touch that changes nothing, as the bench measures it.
for how in Number Name; do
  cg --toggle-collect='*noOpTouch*' --callgrind-out-file="$work/touch$how.cg" \
    "$build/bench/bench_touch" --benchmark_filter="By$how"
  if grep -q "ERROR OCCURRED" "$work/out.log" || [ "$(total "$work/touch$how.cg")" -eq 0 ]; then
    cat "$work/out.log" >&2
    exit 1
  fi
  say "touch.${how,,}" "$(ratio "$(total "$work/touch$how.cg")" 1000)" "Ir/touch"
done

# A script's run of the player: the instructions of every thread, the median
# of three runs (at once: the counts do not depend on the load; now and then a
# run's threads meet otherwise and it counts some 100k more or less).
play() {  # NAME SCRIPT-TEXT: prints the instructions
  local i pids=()
  printf '%b' "$2" >"$work/$1.play"
  for i in 1 2 3; do
    valgrind --tool=callgrind --callgrind-out-file="$work/$1.$i.cg" "$escape" --script "$work/$1.play" \
      --data-dir "$work/$1.$i.data" >"$work/$1.$i.log" 2>&1 &
    pids+=($!)
  done
  for i in 0 1 2; do
    wait "${pids[$i]}" || { cat "$work/$1.$((i + 1)).log" >&2; exit 1; }
  done
  for i in 1 2 3; do total "$work/$1.$i.cg"; done | sort -n | sed -n 2p
}
n=500
touches() {  # N LINE...: the path, then N times the touch
  local n=$1 s="" i
  shift
  while [ $# -gt 1 ]; do s+="$1\n"; shift; done
  for ((i = 0; i < n; i++)); do s+="$1\n"; done
  printf '%s' "${s}quit\n"
}
for how in number name; do
  path=("touch playBut" "touch 6")
  [ $how = name ] && path=("touch playBut" "touch GOlv1fr11" "touch GOlv1fr12")
  a=$(play "touch${how}N" "$(touches $n "${path[@]}")")
  b=$(play "touch${how}2N" "$(touches $((2 * n)) "${path[@]}")")
  say "touch.script.$how" "$(ratio $((b - a)) $n)" "Ir/touch"
done

# The system's counts of a run: GNU time's file NAME.time, strace's NAME.strace.
counts() {
  local kb major minor
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/$1.time")
  major=$(sed -n 's/.*Major (requiring I\/O) page faults: *//p' "$work/$1.time")
  minor=$(sed -n 's/.*Minor (reclaiming a frame) page faults: *//p' "$work/$1.time")
  say "$1.peak" "$kb" "KiB"
  say "$1.faults" $((major + minor)) "faults"
  say "$1.syscalls" "$(awk '$NF == "total" { print $4 }' "$work/$1.strace")" "calls"
}

# The whole game, through the e2e test's own script and checks; the player
# run under callgrind, then under GNU time, then under strace.
wrapper="$work/player.sh"
full() {  # the player's command before its arguments
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$1" "$escape" >"$wrapper"
  chmod +x "$wrapper"
  cmake -DPLAYER="$wrapper" -DDIR="$src/tests/e2e" -DWORK="$work/full" -P "$src/tests/e2e/full-game.cmake" \
    >"$work/full.log" 2>&1 || { cat "$work/full.log" >&2; exit 1; }
}
full "valgrind --tool=callgrind --callgrind-out-file=$work/game.cg"
say game "$(ratio "$(total "$work/game.cg")" 1e6)" "MIr"
full "/usr/bin/time -v -o $work/game.time"
full "strace -f -c -o $work/game.strace"
counts game

# An idle frame: by a script's wait, and by the runtime's own tick.
n=5000
a=$(play waitN "wait $n\nquit\n")
b=$(play wait2N "wait $((2 * n))\nquit\n")
say frame.wait "$(ratio $((b - a)) $n)" "Ir/frame"
cg --toggle-collect='rt::Runtime::tick()' --callgrind-out-file="$work/tick.cg" \
  "$build/bench/bench_runtime" --benchmark_filter=IdleFrame
say frame.tick "$(ratio "$(total "$work/tick.cg")" 100000)" "Ir/tick"

# 64 large icons: the strip in the game against the loopback server.
"$build/bench/bench_moregames" --write-large-strip "$work/strip" >/dev/null
"$build/tools/pubserver" --dir "$work/strip" --port 0 >"$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 200); do
  port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/server.log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { cat "$work/server.log" >&2; exit 1; }
printf 'wait 200\nquit\n' >"$work/strip.play"
striprun() {  # DATA COMMAND...: the strip's run on a fresh data folder
  local data="$work/$1"
  shift
  "$@" "$escape" --script "$work/strip.play" --data-dir "$data" --publisher-server "http://127.0.0.1:$port" \
    >"$work/out.log" 2>&1 || { cat "$work/out.log" >&2; exit 1; }
  local cached
  cached=$(find "$data/app-storage" -type f | wc -l)
  [ "$cached" -ge 64 ] || { echo "costs: the strip cached $cached icons, not 64" >&2; exit 1; }
}
mkdir "$work/icons"
striprun strip.cg valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/icons/cg"
striprun strip.time /usr/bin/time -v -o "$work/icons.time"
striprun strip.strace strace -f -c -o "$work/icons.strace"
kill "$server"; wait "$server" 2>/dev/null || true; server=""
sum=0
download=""
for f in "$work"/icons/cg-*; do
  sum=$((sum + $(total "$f")))
  grep -q 'Downloads::run()' "$f" && download=$(total "$f")
done
[ -n "$download" ] || { echo "costs: no download thread in the strip's run" >&2; exit 1; }
say icons.run "$(ratio "$sum" 1e6)" "MIr"
say icons.download "$(ratio "$download" 1e6)" "MIr"
counts icons

# A store flush per key, on the main thread.
for keys in 75000 100000; do
  mkdir "$work/store$keys"
  ESCAPE_BENCH_DATA="$work/store$keys" cg --separate-threads=yes --callgrind-out-file="$work/store$keys/cg" \
    "$build/bench/bench_store" --benchmark_filter="ManyKeys/keys:$keys/"
  flush=$(callgrind_annotate --inclusive=yes "$work/store$keys/cg-01" 2>/dev/null |
    awk '/flushOfManyKeys/ && !seen { gsub(",", "", $1); print $1; seen = 1 }')
  [ -n "$flush" ] || { echo "costs: no flushOfManyKeys in bench_store's run" >&2; exit 1; }
  say "flush.$keys" "$(ratio "$flush" $((5 * keys)))" "Ir/key"
done
