#!/bin/sh
# Answers two numbers, then a line that is not a band.
. "$(dirname "$0")/common.sh"
t=0
while read -r n; do
  t=$((t + 1))
  if [ "$t" -eq 3 ]; then echo "about $n"; else echo "$((n - 1)) $((n + 1))"; fi
done
