#!/bin/sh
# Answers every number but does not end when its input does.
while read -r n; do echo "$n $n"; done
sleep 30
