#!/bin/sh
# The layer check rejects an upward include (and names its line) and accepts downward ones.
set -eu
check=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-layers-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/support" "$work/src/driver"
printf '#include "platform/platform.h"\n#include "support/b.h"\n' >"$work/src/support/a.h"
printf '#include "support/a.h"\n' >"$work/src/driver/d.cpp"
sh "$check" "$work/src" >"$work/out" || { cat "$work/out"; echo "downward includes were rejected"; exit 1; }

printf '#include <string>\n#include "run/run.h"\n' >"$work/src/support/c.cpp"
if sh "$check" "$work/src" >"$work/out"; then
  cat "$work/out"; echo "an upward include passed the check"; exit 1
fi
grep -q '^support/c.cpp:2: support layer includes the higher run layer: #include "run/run.h"$' "$work/out" || {
  cat "$work/out"; echo "the report does not name the offending line"; exit 1
}
echo "layer check test passed"
