#!/bin/sh
# Nested builds share one budget: vexor under make -j2, vexor and make inside a vexor block, and
# vexor under a FIFO jobserver made here. Each job records its start and end in one log; the most
# jobs running at once, read from the log, must stay within the budget, and every token taken
# must be back in the jobserver at the end.
set -eu
vexor=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cat > job.sh <<'JOB'
#!/bin/sh
echo "+ $1" >> "$LOG"; sleep 0.2; echo "- $1" >> "$LOG"
JOB
chmod +x job.sh

# block NAME... : a script whose block runs ./job.sh once for each name.
block() {
  printf '[BUILD]\r\n<< parallel >>\r\n'
  for name in "$@"; do printf '%s\r\n' "$name"; done
  printf '<< endparallel >>\r\n'
}

# most LOG : the most jobs running at once in the log.
most() {
  awk '$1 == "+" { n++; if (n > m) m = n } $1 == "-" { n-- } END { print m + 0 }' "$1"
}

# check NAME BUDGET JOBS : every job ran, and never more than BUDGET at once.
check() {
  [ "$(grep -c '^- ' log)" -eq "$3" ] || fail "$1: not all $3 jobs ran: $(cat log)"
  [ "$(most log)" -le "$2" ] || fail "$1: $(most log) jobs at once, budget $2: $(cat log)"
  rm log
}

# make -j2 above two vexors, each with four jobs in a block of -p:8. make 4.3 passes its
# descriptors to recipes marked "+" and says so at its end if a token went missing.
block "./job.sh a1" "./job.sh a2" "./job.sh a3" "./job.sh a4" > vexor
printf 'all: one two\none two:\n\t+%s -p:8 > /dev/null\n' "$vexor" > Makefile
LOG=$work/log make -s -j2 2> make.err || fail "make: $(cat make.err)"
[ ! -s make.err ] || fail "make: $(cat make.err)"
check "make -j2" 2 8

# Without "+", make closes the descriptors MAKEFLAGS names: vexor says once that it cannot use
# them and runs one command at a time, as make's own children do.
printf 'all:\n\t%s -p:8 > /dev/null\n' "$vexor" > Makefile
LOG=$work/log make -s -j2 2> make.err || fail "make without +: $(cat make.err)"
grep -q '^vexor: warning: jobserver unavailable: using -p:1\. --jobserver-auth=[0-9]*,[0-9]*: descriptor [0-9]* is not open (add .+. to the parent make rule)$' make.err ||
  fail "make without +: $(cat make.err)"
[ "$(wc -l < make.err)" -eq 1 ] || fail "make without +: not one line: $(cat make.err)"
check "make -j2, descriptors closed" 1 4

# MAKEFLAGS naming a jobserver vexor cannot use: each row is a name, the MAKEFLAGS value and the
# reason the line on standard error gives. The first of two blocks says so, once; every command
# runs, one at a time; a regular file named as the FIFO is never written. A run without a
# block, and one with -p:1, say nothing.
mkdir dir
printf ABCDEFGHIJKL > file
exec 8< file
while IFS='|' read -r row makeflags reason; do
  block "./job.sh 1" "./job.sh 2" "./job.sh 3" "./job.sh 4" > vexor
  printf '<< parallel >>\r\n./job.sh 5\r\n./job.sh 6\r\n<< endparallel >>\r\n' >> vexor
  LOG=$work/log MAKEFLAGS=$makeflags "$vexor" -p:8 > out 2> err || fail "$row: $(cat out err)"
  expected="vexor: warning: jobserver unavailable: using -p:1. $reason"
  [ "$(cat err)" = "$expected" ] || fail "$row: standard error: $(cat err)"
  check "$row" 1 6
  [ "$(cat file)" = ABCDEFGHIJKL ] || fail "$row: the file became $(cat file)"
  printf '[BUILD]\r\n./job.sh 7\r\n' > vexor
  LOG=$work/log MAKEFLAGS=$makeflags "$vexor" > out 2> err || fail "$row: $(cat out)"
  [ ! -s err ] || fail "$row: said by a run without a block: $(cat err)"
  block "./job.sh 8" "./job.sh 9" > vexor
  LOG=$work/log MAKEFLAGS=$makeflags "$vexor" -p:1 > out 2> err || fail "$row: $(cat out)"
  [ ! -s err ] || fail "$row: said at -p:1: $(cat err)"
  check "$row, nothing to say" 1 3
done <<ROWS
fifo naming a regular file| -j2 --jobserver-auth=fifo:$work/file|--jobserver-auth=fifo:$work/file: not a FIFO
fifo naming a missing path|-j2 --jobserver-auth=fifo:$work/nothing|--jobserver-auth=fifo:$work/nothing: open($work/nothing): No such file or directory
fifo naming a directory|-j2 --jobserver-auth=fifo:$work/dir|--jobserver-auth=fifo:$work/dir: open($work/dir): Is a directory
fifo without a path|-j2 --jobserver-auth=fifo:|--jobserver-auth=fifo:: not fifo:PATH or two descriptors R,W
descriptors not numbers|-j2 --jobserver-auth=3,x|--jobserver-auth=3,x: not fifo:PATH or two descriptors R,W
a semaphore's name|-j2 --jobserver-auth=gmake_semaphore_1|--jobserver-auth=gmake_semaphore_1: not fifo:PATH or two descriptors R,W
descriptors not open|-j2 --jobserver-auth=97,99|--jobserver-auth=97,99: descriptor 97 is not open (add '+' to the parent make rule)
a descriptor not a pipe|-j2 --jobserver-fds=8,8|--jobserver-fds=8,8: descriptor 8 is not a pipe
ROWS
exec 8<&-
rm -r dir file

# A vexor inside a block of a vexor with -p:3: the inner one's -p:8 stays within the 3.
mkdir in tmp
cp job.sh in/
block "./job.sh b1" "./job.sh b2" "./job.sh b3" "./job.sh b4" > in/vexor
block "(cd in && $vexor -p:8 > /dev/null)" "./job.sh c1" "./job.sh c2" > vexor
LOG=$work/log TMPDIR=$work/tmp "$vexor" -p:3 > /dev/null || fail "vexor in vexor"
check "vexor in vexor" 3 6
[ -z "$(ls tmp)" ] || fail "the jobserver offered was left behind: $(ls tmp)"

# A make inside a block of -p:3: make before 4.4 reads only the descriptors, which come last;
# its jobs and vexor's own stay within the 3.
printf 'all: e1 e2 e3 e4\ne1 e2 e3 e4:\n\t@./job.sh $@\n' > Makefile
block "make -s > make.out 2>&1" "./job.sh f1" > vexor
LOG=$work/log TMPDIR=$work/tmp "$vexor" -p:3 > /dev/null || fail "make in vexor: $(cat make.out)"
[ ! -s make.out ] || fail "make in vexor: $(cat make.out)"
check "make in vexor" 3 5
[ -z "$(ls tmp)" ] || fail "the jobserver offered to make was left behind: $(ls tmp)"
rm Makefile

# The FIFO form, as make 4.4 offers it: one token, so two jobs at once; a failing command,
# too, gives its token back.
mkfifo fifo
exec 3<>fifo
printf + >&3
block "./job.sh d1" "./job.sh d2" "./job.sh d3" "./job.sh d4" "./job.sh d5; exit 3" > vexor
status=0
LOG=$work/log MAKEFLAGS=" -j2 --jobserver-auth=fifo:$work/fifo" "$vexor" -p:8 > out ||
  status=$?
[ "$status" -eq 1 ] || fail "fifo: status $status: $(cat out)"
check "fifo" 2 5
tokens=$(dd if=fifo iflag=nonblock bs=64 count=1 2> /dev/null | wc -c)
[ "$tokens" -eq 1 ] || fail "fifo: $tokens tokens left, 1 given"
exec 3>&-
echo "jobserver: ok"
