#!/usr/bin/env bash
# Runs a player script many times, each on a fresh data folder, and counts the
# runs by exit code:
#   repeat.sh [--same-end] PLAYER PUBSERVER RUNS [SCRIPT]
# SCRIPT defaults to strip-leave.play beside this file. Its "# options:" line
# gives more options for the player, its "# pubserver: FOLDER" line the folder
# the loopback more-games server serves (relative to the script). Prints one
# line per exit code ("exit 0: 498 runs") and keeps the output of failed runs
# in a folder it names; exits 0 only when every run exited 0.
# With --same-end every run must also leave the same data folder behind (the
# same files with the same bytes): what a run leaves follows from its
# commands alone, whatever arrives from the server after the last one. It
# prints how many runs left each distinct folder, and the files of each.
set -u
same_end=0
if [ "${1:-}" = "--same-end" ]; then
  same_end=1
  shift
fi
if [ $# -lt 3 ] || ! [[ "$3" =~ ^[0-9]+$ ]]; then
  echo "usage: repeat.sh [--same-end] PLAYER PUBSERVER RUNS [SCRIPT]" >&2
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
declare -A count=() left=()
for ((i = 1; i <= runs; i++)); do
  data="$work/data"
  rm -rf "$data"
  mkdir -p "$data"
  "${wrapper[@]}" "$player" --script "$script" --data-dir "$data" "${options[@]}" >"$work/out" 2>&1
  rc=$?
  count[$rc]=$(( ${count[$rc]:-0} + 1 ))
  [ "$rc" -ne 0 ] && cp "$work/out" "$work/run-$i-exit-$rc.log"
  if [ "$same_end" -eq 1 ]; then
    # The folder: each file's path and a digest of its bytes.
    end="$(cd "$data" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum | sha256sum | cut -c1-12)"
    [ -z "${left[$end]:-}" ] && (cd "$data" && find . -type f | sort) >"$work/folder-$end"
    left[$end]=$(( ${left[$end]:-0} + 1 ))
  fi
done
rm -rf "$work/data" "$work/out"

failed=0
for rc in $(printf '%s\n' "${!count[@]}" | sort -n); do
  echo "exit $rc: ${count[$rc]} runs"
  [ "$rc" -ne 0 ] && failed=1
done
if [ "$same_end" -eq 1 ]; then
  for end in "${!left[@]}"; do
    echo "folder $end: ${left[$end]} runs, holding $(tr '\n' ' ' <"$work/folder-$end")"
  done
  [ "${#left[@]}" -eq 1 ] || failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "the failed runs' output: $work"
  exit 1
fi
rm -rf "$work"
