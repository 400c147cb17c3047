#!/usr/bin/env bash
# Drives the vexor completion function as bash would (COMP_LINE, COMP_POINT, COMP_WORDS split at
# COMP_WORDBREAKS, COMP_CWORD) in temporary directories with sample scripts, and compares
# COMPREPLY with the expected replies. The targets come from the built vexor (--targets), put
# on PATH as the command being completed.
# Usage: bash_completion_test.sh VEXOR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
# shellcheck source=/dev/null
source "$top/editors/bash-completion/vexor"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" && ln -s "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" "$work/bin/vexor" || exit 1
PATH=$work/bin:$PATH

# The default script: targets, and sections that hold file contents.
mkdir "$work/main" "$work/main/sub" "$work/dotted" "$work/empty" "$work/scripts" "$work/scripts/sub" \
  "$work/scripts/sub/dir.vxr" || exit 1
: >"$work/scripts/sub/my build.vxr"
mkdir "$work/scripts/sub/two words"
: >"$work/scripts/sub/notes.txt"
cat >"$work/main/vexor" <<'SCRIPT'
; mentions [nosection] inside a line
[MACROS]
CC = cc
[BUILD]
<< createfile: gen.txt >>
<< CreateFile: "quoted name.txt", keep >>
#link
[link]
cc -o app
[gen.txt]
plain contents
[quoted name.txt]
x
[hello.txt]
<text>
[inside] a text block
</text>
[stub.bin]
<BIN>00</bin>
[two words]
echo
[-x]
[a=b]
[link]
[clean]
SCRIPT
printf '[release]\r\ncc -O2\r\n[debug]\r\n<< if X >>\r\n[MACROS]\r\n' >"$work/main/other.vxr"
printf '[inner]\n' >"$work/main/sub/vexor"
printf '[deep]\n' >"$work/main/sub/deep.vxr"
printf '[first]\n' >"$work/dotted/.vexor"
printf '[second]\n' >"$work/dotted/.vexors"

passed=0 failed=0
# check NAME DIR EXPECTED LINE WORD...: the line as typed (cursor at its end), then the words bash
# makes of it; the last word is the one completed. EXPECTED is the replies joined by "|".
check() {
  local name=$1 dir=$2 expected=$3 line=$4
  shift 4
  local actual
  actual=$(
    cd "$work/$dir" || { echo "cannot enter $dir"; exit 1; }
    COMP_LINE=$line COMP_POINT=${#line} COMP_WORDS=("$@") COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _vexor vexor "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    IFS='|'
    echo "${COMPREPLY[*]}"
  )
  if [[ $actual == "$expected" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED %s\n  line:     [%s]\n  expected: [%s]\n  actual:   [%s]\n' "$name" "$line" "$expected" "$actual"
  fi
}

targets='BUILD|link|two\ words|clean'
scripts='other.vxr|./vexor'
check "all options" main '-b|-i|-n|-v|-h|-?|-m|-j:|-p:|-C:|--targets|--compdb|--trace:|--timings:|--help|--version' \
  'vexor -' vexor -
check "long options" main '--targets|--trace:|--timings:' 'vexor --t' vexor --t
check "a file after --trace:, split at the colon" main 'sub/' 'vexor --trace:s' vexor --trace : s
check "a file after --timings=, split at the equals sign" main 'other.vxr' 'vexor --timings=o' vexor --timings = o
check "a file after --trace: from the directory of -C" main 'deep.vxr' 'vexor -C sub --trace:d' vexor -C sub --trace : d
check "directories after -C" main 'sub/' 'vexor -C s' vexor -C s
check "a directory with a blank after -C, escaped" scripts 'sub/two\ words/' 'vexor -C sub/t' vexor -C sub/t
check "directories after -C:, split at the colon" main 'sub/' 'vexor -C:s' vexor -C : s
check "-C moves the script and its targets" main 'inner|deep.vxr|./vexor' 'vexor -C sub ' vexor -C sub ''
check "-C: with a script named there" main 'deep|deep.vxr|./vexor' 'vexor -C:sub deep ' vexor -C : sub deep ''
check "-j: after -C" main '-j:inner' 'vexor -C sub -j:i' vexor -C sub -j:i
check "option prefix" main '-j:' 'vexor -j' vexor -j
check "targets of the default script, then scripts" main "$targets|$scripts" 'vexor ' vexor ''
check "target prefix" main 'link' 'vexor l' vexor l
check "escaped name with a blank" main 'two\ words' 'vexor two\ ' vexor 'two\ '
check "after -j:, split at the colon" main ':BUILD|:link|:-x|:a=b|:clean' 'vexor -j:' vexor -j :
check "after -j:NAME, split at the colon" main 'clean' 'vexor -b -j:c' vexor -b -j : c
check "-J: in capitals" main 'link' 'vexor -J:l' vexor -J : l
check "script named without .vxr" main "release|debug|$scripts" 'vexor other ' vexor other ''
check "script named with .vxr after options" main 'debug' 'vexor -n -i other.vxr d' vexor -n -i other.vxr d
check "-j: with the script named" main 'release' 'vexor other.vxr -j:r' vexor other.vxr -j : r
check "later script replaces earlier" main "$targets|$scripts" 'vexor other.vxr ./vexor ' vexor other.vxr ./vexor ''
check "a word without a dot names name.vxr only" main "release|debug|$scripts" 'vexor other.vxr vexor ' vexor other.vxr vexor ''
check "a target word keeps the default script" main "$targets|$scripts" 'vexor link ' vexor link ''
check "macro definition is no script" main "$targets|$scripts" 'vexor other=1 ' vexor other = 1 ''
check "missing script named: default" main "$targets|$scripts" 'vexor nothere.vxr ' vexor nothere.vxr ''
check ".vexor before .vexors" dotted 'first|.vexor|.vexors' 'vexor ' vexor ''
check "no script, no targets" empty '' 'vexor ' vexor ''
check "script name by prefix" main 'other.vxr' 'vexor ot' vexor ot
check "the default name vexor as ./vexor" main './other.vxr|./vexor' 'vexor ./' vexor ./
check "dotted default names as they are" dotted '.vexor|.vexors' 'vexor .v' vexor .v
check "script in a folder, blank escaped" scripts 'sub/my\ build.vxr' 'vexor sub/' vexor sub/
check "no script, options still" empty '-v' 'vexor -v' vexor -v
(
  COMP_WORDBREAKS=${COMP_WORDBREAKS//:/}
  check "after -j:NAME, colon not a word break" main '-j:clean' 'vexor -j:c' vexor -j:c
  echo "$passed $failed" >"$work/sub"
)
read -r passed failed <"$work/sub"

if complete -p vexor >/dev/null 2>&1; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED the completion is not registered for vexor"
fi
echo "bash completion: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
