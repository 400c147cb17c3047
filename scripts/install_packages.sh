#!/usr/bin/env bash
# Installs, with apt-get, every Debian package that building vexor and running all of its tests
# needs (the Windows cross build and wine, the sanitizers and fuzzers, the packaging and editor
# checks included); what is installed already is left alone. Run as root.
set -euo pipefail
packages=(cmake ninja-build gcc g++ libgtest-dev libgmock-dev googletest clang-format g++-mingw-w64-x86-64
  g++-mingw-w64-x86-64-posix wine64 wine mandoc vim dpkg-dev unzip clang libclang-rt-14-dev
  nlohmann-json3-dev lintian cmark bash-completion distcc clang-tools chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The editor tests run node and npm; a node that comes with its own npm is used as it is.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if ((${#missing[@]})); then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
