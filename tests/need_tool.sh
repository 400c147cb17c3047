# Sourced by the shell tests: `need_tool TOOL "TITLE"` returns when TOOL is on PATH; otherwise the
# test is skipped (exit 77, which CTest counts as skipped), or fails with CI=true, where every
# tool is installed and a missing one is a fault of the machine.
need_tool() {
  command -v "$1" >/dev/null 2>&1 && return 0
  if [ "${CI:-}" = "true" ]; then
    echo "$2 FAILED: $1 not found (CI=true)"
    exit 1
  fi
  echo "$2 SKIPPED: $1 not found"
  exit 77
}
