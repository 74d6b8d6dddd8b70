#!/bin/sh
# Greets before the first number, then answers properly.
echo "ready"
while read -r n; do echo "$n $n"; done
