#!/usr/bin/env bash
# Checks the vim filetype detection and syntax groups of editors/vim against the table in
# vim_expected.txt, with a headless vim that loads nothing but that directory.
# Exits 77 (skipped) when vim is missing, unless CI=true.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
. "$here/../need_tool.sh"
need_tool vim "vim syntax test"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=""
for n in build.vxr vexor .vexor .vexors vexor.txt; do
  : >"$work/$n"
  names="$names $work/$n"
done
{
  printf 'filetype %s vexor\n' build.vxr vexor .vexor .vexors
  printf 'filetype vexor.txt text\n'
  cat "$here/vim_expected.txt"
} >"$work/expected"
VEXOR_VIM_NAMES=$names VEXOR_VIM_SAMPLE="$here/sample.vxr" VEXOR_VIM_EXPECTED="$here/vim_expected.txt" \
  VEXOR_VIM_OUT="$work/actual" \
  vim -N -u NONE -i NONE -es --cmd "set runtimepath^=$top/editors/vim" -S "$here/vim_check.vim" </dev/null || true
if [ ! -s "$work/actual" ]; then
  echo "vim wrote no results"
  exit 1
fi
if diff -u "$work/expected" "$work/actual"; then
  echo "vim syntax test: $(wc -l <"$work/expected") checks passed"
else
  exit 1
fi
