#!/usr/bin/env bash
# Runs a player script many times, each on a fresh data folder, and counts the
# runs by exit code:
#   repeat.sh PLAYER PUBSERVER RUNS [SCRIPT]
# SCRIPT defaults to strip-leave.play beside this file. Its "# options:" line
# gives more options for the player, its "# pubserver: FOLDER" line the folder
# the loopback more-games server serves (relative to the script). Prints one
# line per exit code ("exit 0: 498 runs") and keeps the output of failed runs
# in a folder it names; exits 0 only when every run exited 0.
set -u
if [ $# -lt 3 ] || ! [[ "$3" =~ ^[0-9]+$ ]]; then
  echo "usage: repeat.sh PLAYER PUBSERVER RUNS [SCRIPT]" >&2
  exit 2
fi
player="$1"; pubserver="$2"; runs="$3"
for program in "$player" "$pubserver"; do
  if [ ! -x "$program" ]; then
    echo "repeat.sh: no program at $program (is it built?)" >&2
    exit 2
  fi
done
here="$(cd "$(dirname "$0")" && pwd)"
script="${4:-$here/strip-leave.play}"
script_dir="$(cd "$(dirname "$script")" && pwd)"

options=()
line="$(sed -n 's/^#[[:space:]]*options:[[:space:]]*//p' "$script" | head -n 1)"
[ -n "$line" ] && read -r -a options <<<"$line"
wrapper=()
folder="$(sed -n 's/^#[[:space:]]*pubserver:[[:space:]]*//p' "$script" | head -n 1)"
[ -n "$folder" ] && wrapper=("$here/../with-pubserver.sh" "$pubserver" "$script_dir/$folder")

work="$(mktemp -d "${TMPDIR:-/tmp}/repeat-XXXXXX")"
declare -A count=()
for ((i = 1; i <= runs; i++)); do
  data="$work/data"
  rm -rf "$data"
  mkdir -p "$data"
  "${wrapper[@]}" "$player" --script "$script" --data-dir "$data" "${options[@]}" >"$work/out" 2>&1
  rc=$?
  count[$rc]=$(( ${count[$rc]:-0} + 1 ))
  [ "$rc" -ne 0 ] && cp "$work/out" "$work/run-$i-exit-$rc.log"
done
rm -rf "$work/data" "$work/out"

failed=0
for rc in $(printf '%s\n' "${!count[@]}" | sort -n); do
  echo "exit $rc: ${count[$rc]} runs"
  [ "$rc" -ne 0 ] && failed=1
done
if [ "$failed" -ne 0 ]; then
  echo "the failed runs' output: $work"
  exit 1
fi
rm -rf "$work"
