#!/bin/sh
# Answers every number once; when its input ends, writes one more line
# after a pause, and ends with status 0.
while read -r n; do echo "$n $n"; done
sleep 0.2
echo "0 0"
