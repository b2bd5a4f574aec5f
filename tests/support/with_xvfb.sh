#!/usr/bin/env bash
# with_xvfb.sh - runs a command on a private Xvfb display that it starts and
# stops itself; the server picks a free display number.
set -u
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
  3> "$display_file" > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
display=$(head -n 1 "$display_file")
rm -f "$display_file"
if [ -z "$display" ]; then
  echo "with_xvfb: Xvfb did not start" >&2
  kill "$xvfb" 2> /dev/null
  exit 1
fi
DISPLAY=":$display" NO_AT_BRIDGE=1 GDK_BACKEND=x11 "$@"
rc=$?
kill "$xvfb" 2> /dev/null
wait "$xvfb" 2> /dev/null
exit "$rc"
