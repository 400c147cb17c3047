#!/bin/sh
# Runs every script of the manual. Each ```vxr block is written to a file named vexor in a
# fresh temporary directory and run there with COMSPEC unset (the default shell), once for each
#   <!-- run: ARGS [| status N] [| output TEXT] [| error TEXT] [| env NAME=VALUE] -->
# comment on the lines just before the block, or once with -n when there is none. ARGS are
# written as typed in a POSIX shell; each env clause sets one environment variable for the run.
# A run fails on a fatal error, on an exit status other than N (0 unless given), or when an
# output TEXT is not in its standard output or an error TEXT not in its standard error.
# Usage: manual_examples.sh VEXOR MANUAL
set -u
vexor=$1
manual=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# Block n: its script in n.vxr, the line of its opening fence in n.line, its runs in n.runs.
awk -v dir="$work" '
  function fail(message) { print FILENAME ":" FNR ": " message > "/dev/stderr"; bad = 1 }
  inblock {
    if ($0 ~ /^```[ \t]*$/) { inblock = 0; close(script) } else print > script
    next
  }
  /^<!-- run:.*-->[ \t]*$/ {
    run = $0
    sub(/^<!-- run:[ \t]*/, "", run)
    sub(/[ \t]*-->[ \t]*$/, "", run)
    runs[++pending] = run
    next
  }
  /^```vxr[ \t]*$/ {
    n++
    script = dir "/" n ".vxr"
    printf "" > script
    print FNR > (dir "/" n ".line"); close(dir "/" n ".line")
    file = dir "/" n ".runs"
    if (pending == 0) print "-n" > file
    for (i = 1; i <= pending; i++) print runs[i] > file
    close(file)
    pending = 0
    inblock = 1
    next
  }
  pending > 0 { fail("run comment not followed by a vxr block"); pending = 0 }
  END {
    if (inblock) fail("vxr block not closed")
    if (pending > 0) fail("run comment not followed by a vxr block")
    print n + 0 > (dir "/count")
    exit bad
  }
' "$manual" || exit 1

count=$(cat "$work/count")
if [ "$count" -eq 0 ]; then
  echo "$manual: no vxr block found"
  exit 1
fi

trim() {
  printf '%s' "$1" | sed 's/^[[:blank:]]*//; s/[[:blank:]]*$//'
}

failures=0
runs=0
n=1
while [ "$n" -le "$count" ]; do
  line=$(cat "$work/$n.line")
  while IFS= read -r run; do
    runs=$((runs + 1))
    args=$(trim "${run%%|*}")
    status_wanted=0
    output_wanted=
    error_wanted=
    environment=
    rest=
    case $run in *'|'*) rest=${run#*|} ;; esac
    while [ -n "$rest" ]; do
      clause=$(trim "${rest%%|*}")
      case $rest in *'|'*) rest=${rest#*|} ;; *) rest= ;; esac
      case $clause in
        'status '*) status_wanted=${clause#status } ;;
        'output '*) output_wanted=${clause#output } ;;
        'error '*) error_wanted=${clause#error } ;;
        'env '*=*) environment="$environment ${clause#env }" ;;
        *)
          echo "$manual:$line: unknown clause in run comment: $clause"
          failures=$((failures + 1))
          ;;
      esac
    done

    dir=$(mktemp -d "$work/run.XXXXXX")
    cp "$work/$n.vxr" "$dir/vexor"
    (cd "$dir" && eval "set -- $args" && unset COMSPEC &&
      { [ -z "$environment" ] || eval "export $environment"; } && exec "$vexor" "$@") \
      >"$dir.out" 2>"$dir.err" </dev/null
    status=$?

    problem=
    if grep -q 'fatal error' "$dir.err"; then
      problem="fatal error"
    elif [ "$status" -ne "$status_wanted" ]; then
      problem="exit status $status, expected $status_wanted"
    elif [ -n "$output_wanted" ] && ! grep -qF -- "$output_wanted" "$dir.out"; then
      problem="output lacks: $output_wanted"
    elif [ -n "$error_wanted" ] && ! grep -qF -- "$error_wanted" "$dir.err"; then
      problem="standard error lacks: $error_wanted"
    fi
    if [ -n "$problem" ]; then
      failures=$((failures + 1))
      echo "$manual:$line: vexor $args: $problem"
      echo "--- stdout"
      tr -d '\r' <"$dir.out"
      echo "--- stderr"
      cat "$dir.err"
    fi
  done <"$work/$n.runs"
  n=$((n + 1))
done

echo "$count blocks, $runs runs, $failures failed"
[ "$failures" -eq 0 ]
