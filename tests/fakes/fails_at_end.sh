#!/bin/sh
# Answers every number, then ends with status 4 when its input is closed.
. "$(dirname "$0")/common.sh"
while read -r n; do echo "$((n - 1)) $((n + 1))"; done
exit 4
