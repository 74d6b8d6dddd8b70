#!/bin/sh
# Answers n-1 n+1, except lower above upper for the third number.
. "$(dirname "$0")/common.sh"
t=0
while read -r n; do
  t=$((t + 1))
  if [ "$t" -eq 3 ]; then echo "5 3"; else echo "$((n - 1)) $((n + 1))"; fi
done
