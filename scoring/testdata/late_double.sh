#!/bin/sh
# Answers every number twice: the band n-1 n+1 at once, and the same line
# again after a pause, when the next number may already have been sent.
while read -r n; do
  echo "$((n - 1)) $((n + 1))"
  sleep 0.05
  echo "$((n - 1)) $((n + 1))"
done
