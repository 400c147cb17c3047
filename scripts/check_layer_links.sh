#!/bin/sh
# Fails when a layer's library needs a symbol that a higher layer's library defines: a call that
# goes up a layer, also through a function declared by hand instead of through a header.
# Usage: scripts/check_layer_links.sh NM LIBRARY...   (the libraries from the bottom layer up)
set -eu
nm=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-links-XXXXXX")
trap 'rm -rf "$work"' EXIT
bad=0
i=0
for library in "$@"; do
  i=$((i + 1))
  "$nm" --defined-only -g "$library" | awk 'NF >= 3 { print $3 }' | sort -u >"$work/defined.$i"
  "$nm" --undefined-only -g "$library" | awk '{ print $NF }' | sort -u >"$work/undefined.$i"
done
count=$i
i=0
for library in "$@"; do
  i=$((i + 1))
  j=$((i + 1))
  while [ "$j" -le "$count" ]; do
    above=$(eval "echo \${$j}")
    comm -12 "$work/undefined.$i" "$work/defined.$j" >"$work/up"
    if [ -s "$work/up" ]; then
      bad=1
      while read -r symbol; do
        printf '%s needs %s from the higher %s\n' "$(basename "$library")" \
          "$(echo "$symbol" | c++filt)" "$(basename "$above")"
      done <"$work/up"
    fi
    j=$((j + 1))
  done
done
if [ "$bad" -ne 0 ]; then
  echo "layer link check FAILED: a library needs a higher layer"
  exit 1
fi
echo "layer link check passed ($count libraries)"
