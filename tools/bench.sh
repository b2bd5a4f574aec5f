#!/usr/bin/env bash
# bench.sh - installs what is missing, builds the benchmark (optimised, no
# sanitizers) into build-bench/, starts a private database server of its own
# there and runs the benchmark on a private X display. Arguments go to the
# benchmark, e.g. --benchmark_filter=md5.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"

build="$top/build-bench"
TARGETS=kestrum_bench "$top/tools/build.sh" "$build" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_SANITIZE=OFF

db="$build/mariadb"
"$top/tools/dbserver.sh" start "$db" --fresh
trap '"$top/tools/dbserver.sh" stop "$db"' EXIT
trap 'exit 130' INT TERM

KESTRUM_TEST_DB="$db/server.env" \
  "$top/tests/support/with_xvfb.sh" "$build/bench/kestrum_bench" "$@"
