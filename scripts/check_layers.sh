#!/bin/sh
# Fails when a file under src/ includes a header of a higher layer, printing each such line.
# The layers, from the bottom: platform, support, run, macros, interpreter, driver.
# Usage: scripts/check_layers.sh [source-root]   (default: the repository's src/)
set -eu
root=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
cd "$root"
find . -type f \( -name '*.h' -o -name '*.cpp' \) | sort | xargs awk '
  BEGIN {
    n = split("platform support run macros interpreter driver", order, " ")
    for (i = 1; i <= n; i++) rank[order[i]] = i
    bad = 0
  }
  FNR == 1 { file = FILENAME; sub(/^\.\//, "", file); split(file, part, "/"); own = part[1] }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    header = $0
    sub(/^[^"]*"/, "", header)
    split(header, hp, "/")
    if ((own in rank) && (hp[1] in rank) && rank[hp[1]] > rank[own]) {
      printf "%s:%d: %s layer includes the higher %s layer: %s\n", file, FNR, own, hp[1], $0
      bad = 1
    }
  }
  END { exit bad }
' || { echo "layer check FAILED: an include goes up a layer"; exit 1; }
echo "layer check passed"
