#!/bin/sh
# Answers the first number with an endless flood of bands.
. "$(dirname "$0")/common.sh"
read -r n
exec yes "1 2"
