#!/bin/sh
# A proper predictor with its margin as an argument: answers each number n
# with the band n-$1 n+$1.
while read -r n; do
  echo "$((n - $1)) $((n + $1))"
done
