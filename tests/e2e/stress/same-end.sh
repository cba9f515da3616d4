#!/usr/bin/env bash
# Runs a player script many times, each on a fresh data folder, and checks
# that every run leaves the same data folder behind (the same files with the
# same bytes): what a run leaves follows from its commands alone, whatever
# arrives from the server after the last one.
#   same-end.sh PLAYER PUBSERVER RUNS [SCRIPT]
# SCRIPT defaults to wait-quit.play beside this file; its "# options:" and
# "# pubserver: FOLDER" lines are read as repeat.sh reads them. Prints how
# many runs left each distinct folder; exits 0 only when all left the same
# one and every run exited 0.
set -u
if [ $# -lt 3 ] || ! [[ "$3" =~ ^[0-9]+$ ]]; then
  echo "usage: same-end.sh PLAYER PUBSERVER RUNS [SCRIPT]" >&2
  exit 2
fi
player="$1"; pubserver="$2"; runs="$3"
for program in "$player" "$pubserver"; do
  if [ ! -x "$program" ]; then
    echo "same-end.sh: no program at $program (is it built?)" >&2
    exit 2
  fi
done
here="$(cd "$(dirname "$0")" && pwd)"
script="${4:-$here/wait-quit.play}"
script_dir="$(cd "$(dirname "$script")" && pwd)"

options=()
line="$(sed -n 's/^#[[:space:]]*options:[[:space:]]*//p' "$script" | head -n 1)"
[ -n "$line" ] && read -r -a options <<<"$line"
wrapper=()
folder="$(sed -n 's/^#[[:space:]]*pubserver:[[:space:]]*//p' "$script" | head -n 1)"
[ -n "$folder" ] && wrapper=("$here/../with-pubserver.sh" "$pubserver" "$script_dir/$folder")

work="$(mktemp -d "${TMPDIR:-/tmp}/same-end-XXXXXX")"
trap 'rm -rf "$work"' EXIT
declare -A count=()
failed=0
for ((i = 1; i <= runs; i++)); do
  data="$work/data"
  rm -rf "$data"
  mkdir -p "$data"
  if ! "${wrapper[@]}" "$player" --script "$script" --data-dir "$data" "${options[@]}" >"$work/out" 2>&1; then
    echo "run $i failed:" >&2
    cat "$work/out" >&2
    failed=1
  fi
  # The folder: each file's path and a digest of its bytes.
  left="$(cd "$data" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum | sha256sum | cut -c1-12)"
  if [ -z "${count[$left]:-}" ]; then
    echo "run $i left $left:" >&2
    (cd "$data" && find . -type f | sort | sed 's/^/    /') >&2
  fi
  count[$left]=$(( ${count[$left]:-0} + 1 ))
done
for left in "${!count[@]}"; do
  echo "folder $left: ${count[$left]} runs"
done
[ "${#count[@]}" -eq 1 ] && [ "$failed" -eq 0 ]
