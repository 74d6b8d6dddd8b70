#!/bin/sh
# Writes a band before it has read any number.
. "$(dirname "$0")/common.sh"
echo "1 2"
while read -r n; do echo "$((n - 1)) $((n + 1))"; done
