#!/bin/sh
# Answers every number, but does not end when its input is closed.
. "$(dirname "$0")/common.sh"
while read -r n; do echo "$((n - 1)) $((n + 1))"; done
sleep 1000
