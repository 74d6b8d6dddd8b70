#!/bin/sh
# Answers two numbers, then kills itself at the third.
. "$(dirname "$0")/common.sh"
t=0
while read -r n; do
  t=$((t + 1))
  if [ "$t" -eq 3 ]; then kill -KILL $$; fi
  echo "$((n - 1)) $((n + 1))"
done
