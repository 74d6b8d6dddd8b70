#!/bin/sh
# Answers a band of width 10 whose centre swings between -10^18 and 10^18.
. "$(dirname "$0")/common.sh"
t=0
while read -r n; do
  c=$(( (t % 2) * 2000000000000000000 - 1000000000000000000 ))
  echo "$((c - 5)) $((c + 5))"
  t=$((t + 1))
done
