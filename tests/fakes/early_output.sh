#!/bin/sh
# Writes a band before it has read any number, and only then tells its
# process id (see common.sh): a test that waits for the id knows the band
# is in the pipe before the first number.
echo "1 2"
. "$(dirname "$0")/common.sh"
while read -r n; do echo "$((n - 1)) $((n + 1))"; done
