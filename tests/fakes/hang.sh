#!/bin/sh
# Answers two numbers, then waits forever in a grandchild of the same group.
. "$(dirname "$0")/common.sh"
t=0
while read -r n; do
  t=$((t + 1))
  if [ "$t" -eq 3 ]; then sleep 1000; fi
  echo "$((n - 1)) $((n + 1))"
done
