#!/bin/sh
# Answers every number but the third, which it skips.
count=0
while read -r n; do
  count=$((count + 1))
  if [ "$count" -ne 3 ]; then echo "$n $n"; fi
done
