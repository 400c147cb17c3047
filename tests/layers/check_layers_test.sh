#!/bin/sh
# The layer check rejects an upward include, written from the root, relative to the including
# file or in angle brackets (and names its line), and accepts downward ones.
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
# The same header reached from the including file's directory, and through the include path.
mkdir -p "$work/src/run"
: >"$work/src/run/run.h"
for include in '"../run/run.h"' '<run/run.h>'; do
  printf '#include %s\n' "$include" >"$work/src/support/c.cpp"
  if sh "$check" "$work/src" >"$work/out"; then
    cat "$work/out"; echo "an upward include $include passed the check"; exit 1
  fi
  grep -q "^support/c.cpp:1: support layer includes the higher run layer: #include $include\$" "$work/out" || {
    cat "$work/out"; echo "the report does not name $include"; exit 1
  }
done
# A header of its own folder and a system header are not layers.
printf '#include "a.h"\n#include <string>\n' >"$work/src/support/c.cpp"
sh "$check" "$work/src" >"$work/out" || { cat "$work/out"; echo "a sibling include was rejected"; exit 1; }
echo "layer check test passed"
