# Sourced by the bench scripts, after they set `top` to the repository's root.

# release_build [PROGRAM...]: sets `build` to VEXOR_BUILD, or build/release; when vexor, or one of
# the bench programs PROGRAM, is missing there, builds the release preset and takes build/release.
release_build() {
  build=${VEXOR_BUILD:-$top/build/release}
  local program
  for program in vexor "${@/#/bench/}"; do
    if [ ! -x "$build/$program" ]; then
      cmake --preset release -S "$top" >/dev/null && cmake --build --preset release >/dev/null
      build=$top/build/release
      return
    fi
  done
}

# need_tools BENCH TOOL...: stops BENCH with a line naming the first TOOL that is not installed.
need_tools() {
  local bench=$1 tool
  shift
  for tool; do
    command -v "$tool" >/dev/null || { echo "$bench: $tool is not installed" >&2; exit 1; }
  done
}
