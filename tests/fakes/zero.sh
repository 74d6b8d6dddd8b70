#!/bin/sh
# Answers every number with the band [0, 0].
. "$(dirname "$0")/common.sh"
while read -r n; do echo "0 0"; done
