#!/bin/sh
# Output that a parallel block's command writes past what memory keeps goes to a temporary file
# in TMPDIR; when that file cannot be made or written, the run says so on standard error, naming
# the command, and fails. Written for a 4 MiB tmpfs in a mount namespace of its own (skipped,
# with the reason, where no namespace can be had), and for a TMPDIR that does not exist.
set -eu
vexor=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-spill-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
unset COMSPEC
fail() { echo "FAIL: $*" >&2; exit 1; }

# 20,000,000 bytes on standard output, beside a short command.
big='yes 0123456789abcdefghi | head -c 20000000'
printf '[BUILD]\r\n<< parallel >>\r\n%s\r\necho short\r\n<< endparallel >>\r\n' "$big" > vexor

# check NAME CALL : the run failed with one error, its line names the command and the call that
# failed, the short command's output is there and the big one was cut short.
check() {
  [ "$(cat status)" = 1 ] || fail "$1: status $(cat status), stderr: $(cat err)"
  expected="vexor: part of the standard output of /bin/sh -c  $big is lost: $2("
  [ "$(head -c ${#expected} err)" = "$expected" ] || fail "$1: stderr: $(cat err)"
  [ "$(wc -l < err)" -eq 1 ] || fail "$1: more than one line on stderr: $(cat err)"
  grep -q '^short$' out || fail "$1: the short command's output is missing"
  [ "$(wc -c < out)" -lt 20000000 ] || fail "$1: all of the output is there"
  grep -q '^Process Errors     :0' out || fail "$1: counted as a failed command"
}

TMPDIR=$work/none "$vexor" -p:2 > out 2> err && echo 0 > status || echo $? > status
check "TMPDIR missing" mkstemp

mkdir small
# run UNSHARE-OPTIONS : vexor with TMPDIR on a 4 MiB tmpfs mounted in a namespace of its own;
# status 77 when the mount fails.
run() {
  unshare "$@" sh -c 'mount -t tmpfs -o size=4m tmpfs small || exit 77
    TMPDIR=$PWD/small "$1" -p:2 > out 2> err && echo 0 > status || echo $? > status' sh "$vexor"
}
if ! run -m 2> why && ! run -r -m 2> why; then
  echo "SKIPPED: no mount namespace with a small tmpfs here: $(cat why)"
  exit 77
fi
check "a 4 MiB TMPDIR" fwrite
