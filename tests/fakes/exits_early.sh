#!/bin/sh
# Answers two numbers, then exits with status 3 at the third.
. "$(dirname "$0")/common.sh"
t=0
while read -r n; do
  t=$((t + 1))
  if [ "$t" -eq 3 ]; then exit 3; fi
  echo "$((n - 1)) $((n + 1))"
done
