#!/bin/sh
# Answers two numbers, then two lines for the third, in one write.
. "$(dirname "$0")/common.sh"
t=0
while read -r n; do
  t=$((t + 1))
  if [ "$t" -eq 3 ]; then
    printf '%s\n%s\n' "$((n - 1)) $((n + 1))" "$((n - 1)) $((n + 1))"
  else
    echo "$((n - 1)) $((n + 1))"
  fi
done
