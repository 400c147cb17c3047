#!/usr/bin/env bash
# Builds vexor and runs every test: the unit and end-to-end suites natively, then the same
# end-to-end suite against vexor.exe under wine when the mingw-w64 toolchain and wine are here.
# Usage: scripts/test.sh   (CI=true makes warnings errors)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
preset=debug
[ "${CI:-}" = "true" ] && preset=ci
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
VEXOR_NATIVE_BUILD="$top/build/$preset" sh tests/windows/run.sh
