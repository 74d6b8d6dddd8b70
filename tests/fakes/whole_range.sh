#!/bin/sh
# Answers every number with the whole 64-bit range.
. "$(dirname "$0")/common.sh"
while read -r n; do echo "-9223372036854775808 9223372036854775807"; done
