#!/bin/sh
# The link check rejects a lower library that calls a function of a higher one declared by
# hand (and names it), and accepts calls that go down.
# Usage: check_layer_links_test.sh CHECK CXX AR NM
set -eu
check=$1 cxx=$2 ar=$3 nm=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-links-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
library() {
  printf '%s\n' "$2" >"$1.cpp"
  "$cxx" -c "$1.cpp" -o "$1.o"
  "$ar" rcs "lib$1.a" "$1.o"
}
library low 'int Low() { return 1; }'
library high 'int Low(); int High() { return Low() + 1; }'
sh "$check" "$nm" liblow.a libhigh.a >out || { cat out; echo "a downward call was rejected"; exit 1; }

library low 'int High(); int Low() { return High(); }'
if sh "$check" "$nm" liblow.a libhigh.a >out; then
  cat out; echo "an upward call passed the check"; exit 1
fi
grep -q '^liblow.a needs High() from the higher libhigh.a$' out || {
  cat out; echo "the report does not name the call"; exit 1
}
echo "layer link check test passed"
