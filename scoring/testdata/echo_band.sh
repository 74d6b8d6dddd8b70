#!/bin/sh
# A proper predictor: answers each number n with the band n-1 n+1.
while read -r n; do
  echo "$((n - 1)) $((n + 1))"
done
