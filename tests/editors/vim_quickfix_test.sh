#!/usr/bin/env bash
# Checks that vim's quickfix list, with the manual's errorformat (what :make with makeprg=vexor
# reads), jumps to the file, line and column of a misspelt directive and of a misspelt target
# call, the second after -C.
# Usage: vim_quickfix_test.sh VEXOR. Exits 77 (skipped) when vim is missing, unless CI=true.
set -euo pipefail
vexor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../need_tool.sh"
need_tool vim "vim quickfix test"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sub"
printf '[BUILD]\n<< message: one >>\n  << forech: ALL >>\n' >"$work/build.vxr"
printf '[BUILD]\n#tset\n[test]\n' >"$work/sub/calls.vxr"
cd "$work"
# Each run fails (status 1), as a run with an error does.
"$vexor" build.vxr >run1.txt 2>&1 || true
"$vexor" -C sub calls.vxr >run2.txt 2>&1 || true
cat >expected <<'EXPECTED'
build.vxr:3:6: e: unknown directive 'forech'; did you mean 'foreach'?
sub/calls.vxr:2:2: e: target 'tset' not found; did you mean 'test'?
EXPECTED
VEXOR_QF_RUNS="run1.txt run2.txt" VEXOR_QF_OUT="$work/actual" \
  vim -N -u NONE -i NONE -es -S "$here/vim_quickfix.vim" </dev/null || true
if [ ! -s actual ]; then
  echo "vim wrote no results"
  exit 1
fi
if diff -u expected actual; then
  echo "vim quickfix test: $(wc -l <expected) entries as expected"
else
  exit 1
fi
