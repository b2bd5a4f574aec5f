#!/usr/bin/env bash
# can_write.sh NAME FOLDER... - makes each folder, with its parents, and
# checks that files can be made in it; the first that refuses is named in a
# message that starts with NAME, and the script fails.
set -euo pipefail
name=$1
shift
for folder in "$@"; do
  if ! mkdir -p "$folder" 2> /dev/null ||
    ! probe=$(mktemp "$folder/.probe.XXXXXX" 2> /dev/null); then
    echo "$name: cannot write in $folder" >&2
    exit 1
  fi
  rm -f "$probe"
done
