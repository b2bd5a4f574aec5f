#!/usr/bin/env bash
# run.sh - installs what is missing, builds, starts the private database
# server kept in var/db, prepares the working folder var/work (settings file
# and the SQL file that sets up the demo scripts) and starts kestrum there.
# Runs beside each other share the server; the last to close stops it.
# Ends with kestrum's exit code: 1 when it never connected.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
db="$top/var/db"
work="$top/var/work"
"$top/tools/can_write.sh" run "$db" "$work"

"$top/tools/install-deps.sh"
TARGETS="kestrum kestrum-settings" "$top/tools/build.sh" "$top/build"

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<MSG
run: there is no display (DISPLAY is not set), so the window cannot open.
Run it on a desktop, or under a virtual display:
  xvfb-run -a $(printf '%q' "$0")
MSG
  exit 1
fi

"$top/tools/dbserver.sh" start "$db"
trap '"$top/tools/dbserver.sh" stop "$db"' EXIT
trap 'exit 130' INT TERM

get() { sed -n "s/^$1=//p" "$db/server.env" | head -n 1; }
# A run beside this one may be reading the SQL file: put the copy in place
# whole.
cp "$top/tools/demo/ulvar46275903.sql" "$work/.ulvar46275903.sql.$$"
mv -f "$work/.ulvar46275903.sql.$$" "$work/ulvar46275903.sql"
printf 'host=%s\nuser=%s\npasswd=%s\ndb=kestrum_demo\nport=%s\n' \
  "$(get host)" "$(get user)" "$(get password)" "$(get port)" |
  "$top/build/tools/kestrum-settings" "$work/quorlan.ini"

cd "$work"
"$top/build/app/kestrum"
