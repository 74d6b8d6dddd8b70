#!/bin/sh
# Answers each number n with n-1 n+1, and says on standard error that it
# ended, once its input is closed.
. "$(dirname "$0")/common.sh"
while read -r n; do echo "$((n - 1)) $((n + 1))"; done
echo "echo_band: end of input" >&2
