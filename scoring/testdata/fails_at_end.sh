#!/bin/sh
# Answers every number, then ends with exit status 4.
while read -r n; do echo "$n $n"; done
exit 4
