#!/usr/bin/env bash
# Runs a player script many times under `timeout`, which sends its signal
# twice (to the player, then to its process group), after a random delay of
# 0.01 to 0.1 s, each run with a temporary folder of its own:
#   timeout.sh PLAYER RUNS [SCRIPT]
# SCRIPT defaults to tests/e2e/level07.play. One signal, however often it is
# delivered, is one request to end the run as quit does: no run may leave
# without waiting for its writes, nor leave its temporary data folder
# behind. Prints how many runs each signal ended, how many said they left
# without waiting and how many left a folder; exits 0 only when none did.
set -u
if [ $# -lt 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: timeout.sh PLAYER RUNS [SCRIPT]" >&2
  exit 2
fi
player="$1"; runs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
script="${3:-$here/../level07.play}"
if [ ! -x "$player" ]; then
  echo "timeout.sh: no program at $player (is it built?)" >&2
  exit 2
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/timeout-XXXXXX")"
declare -A ended=()
hasty=0 leftover=0
for ((i = 1; i <= runs; i++)); do
  signal=$([ $((RANDOM % 2)) = 0 ] && echo TERM || echo HUP)
  delay=$(printf '0.%03d' $((10 + RANDOM % 91)))
  tmp="$work/tmp"
  rm -rf "$tmp"
  mkdir -p "$tmp"
  TMPDIR="$tmp" timeout -s "$signal" "$delay" "$player" --script "$script" >"$work/out" 2>&1
  rc=$?
  ended["$signal $rc"]=$(( ${ended["$signal $rc"]:-0} + 1 ))
  if grep -q "left without waiting" "$work/out"; then
    hasty=$((hasty + 1))
    cp "$work/out" "$work/hasty-$i.out"
  fi
  if [ -n "$(ls -A "$tmp")" ]; then
    leftover=$((leftover + 1))
    ls -A "$tmp" >"$work/leftover-$i.txt"
  fi
done
for key in "${!ended[@]}"; do
  echo "SIG$key (signal, exit status): ${ended[$key]} runs"
done | sort
echo "left without waiting: $hasty of $runs runs"
echo "left a temporary folder: $leftover of $runs runs"
if [ $hasty -eq 0 ] && [ $leftover -eq 0 ]; then
  rm -rf "$work"
  exit 0
fi
echo "kept in $work"
exit 1
