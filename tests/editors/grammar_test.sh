#!/usr/bin/env bash
# Runs the scope assertions in grammar/*.vxr against the TextMate grammar, through the VS Code
# language contribution in editors/textmate/package.json.
# Usage: grammar_test.sh WORK_DIR   (the node project is installed there with npm ci)
# Exits 77 (skipped) when node or npm is missing, unless CI=true.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=${1:?usage: grammar_test.sh WORK_DIR}
. "$here/../need_tool.sh"
for tool in node npm; do
  need_tool "$tool" "TextMate grammar test"
done
mkdir -p "$work"
work=$(cd "$work" && pwd)
# Install again only when the lock file changed since the last install in WORK_DIR.
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" ||
  [ ! -x "$work/node_modules/.bin/vscode-tmgrammar-test" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  # Without the registry there is nothing to install the test runner from: a skip, said clearly,
  # rather than a failure of the grammar (CI installs from the registry and must reach it).
  if ! (cd "$work" && npm ci --no-audit --no-fund); then
    if [ "${CI:-}" = "true" ]; then
      echo "TextMate grammar test FAILED: npm ci could not install the test runner (CI=true)"
      exit 1
    fi
    echo "TextMate grammar test SKIPPED: npm ci could not install the test runner (is the npm registry reachable?)"
    exit 77
  fi
fi
cd "$here"
"$work/node_modules/.bin/vscode-tmgrammar-test" --config "$top/editors/textmate/package.json" 'grammar/*.vxr'
