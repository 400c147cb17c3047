#!/bin/sh
# Fails when a file under src/ includes a header of a higher layer, printing each such line.
# A quoted include is resolved as the compiler resolves it: against the including file's own
# directory first ("../interpreter/x.h" counts), then against src/; an angle-bracket include
# counts when it names a file under src/.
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
  # "a/b/../c/./d" as "a/c/d"; a path that climbs out of the root keeps its leading "..".
  function normal(path,    part, k, m, out, depth, stack) {
    m = split(path, part, "/")
    depth = 0
    for (k = 1; k <= m; k++) {
      if (part[k] == "" || part[k] == ".") continue
      if (part[k] == ".." && depth > 0 && stack[depth] != "..") { depth--; continue }
      stack[++depth] = part[k]
    }
    out = ""
    for (k = 1; k <= depth; k++) out = out (k > 1 ? "/" : "") stack[k]
    return out
  }
  function exists(path,    line, found) {
    found = (getline line < path) >= 0
    close(path)
    return found
  }
  FNR == 1 {
    file = FILENAME; sub(/^\.\//, "", file)
    split(file, part, "/"); own = part[1]
    dir = file; sub(/\/[^\/]*$/, "", dir); if (dir == file) dir = ""
  }
  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    header = $0
    quoted = header ~ /include[ \t]*"/
    sub(/^[^"<]*["<]/, "", header)
    sub(/[">].*$/, "", header)
    target = ""
    if (quoted && dir != "" && exists(dir "/" header)) target = normal(dir "/" header)
    else if (quoted || exists(header)) target = normal(header)
    split(target, hp, "/")
    if ((own in rank) && (hp[1] in rank) && rank[hp[1]] > rank[own]) {
      printf "%s:%d: %s layer includes the higher %s layer: %s\n", file, FNR, own, hp[1], $0
      bad = 1
    }
  }
  END { exit bad }
' || { echo "layer check FAILED: an include goes up a layer"; exit 1; }
echo "layer check passed"
