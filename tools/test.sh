#!/usr/bin/env bash
# test.sh - installs what is missing, builds, and runs the whole test suite:
# once in a plain build and once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"

jobs=$(nproc)
echo "== plain build"
"$top/tools/build.sh" "$top/build"
(cd "$top/build" && ctest --output-on-failure -j "$jobs")

echo "== sanitizer build"
"$top/tools/build.sh" "$top/build-asan" -DKESTRUM_SANITIZE=ON
(cd "$top/build-asan" && ctest --output-on-failure -j "$jobs")
