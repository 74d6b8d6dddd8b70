#!/bin/sh
# Answers one number properly and the second with lower above upper.
read -r n; echo "$n $n"
read -r n; echo "$((n + 1)) $((n - 1))"
while read -r n; do echo "$n $n"; done
