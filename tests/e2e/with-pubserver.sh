#!/usr/bin/env bash
# Runs a command with the loopback more-games server serving DIR:
#   with-pubserver.sh PUBSERVER DIR COMMAND...
# The server's address is appended to COMMAND as --publisher-server URL; the
# server stops when the command ends, and the command's exit code is kept.
set -u
server="$1"; dir="$2"; shift 2
log="$(mktemp)"
"$server" --dir "$dir" --port 0 >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do
  port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\).*|\1|p' "$log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "${port:-}" ]; then
  echo "with-pubserver: the server did not start:" >&2
  cat "$log" >&2
  exit 3
fi
"$@" --publisher-server "http://127.0.0.1:$port"
