#!/bin/sh
# Checks a man page with mandoc's linter (or groff's warnings when mandoc is missing); any
# message fails the check.
# Usage: man_page_lint.sh PAGE
set -u
page=$1
if command -v mandoc >/dev/null 2>&1; then
  messages=$(mandoc -Tlint "$page" 2>&1)
  status=$?
elif command -v groff >/dev/null 2>&1; then
  messages=$(groff -man -ww -z "$page" 2>&1)
  status=$?
else
  echo "neither mandoc nor groff is installed: man page not checked"
  exit 77
fi
if [ "$status" -ne 0 ] || [ -n "$messages" ]; then
  printf '%s\n' "$messages"
  exit 1
fi
