#!/bin/sh
# A proper predictor that writes some 200 KB on standard error before each
# answer, more than a pipe holds.
while read -r n; do
  yes "warning: about $n" | head -n 10000 >&2
  echo "$((n - 1)) $((n + 1))"
done
