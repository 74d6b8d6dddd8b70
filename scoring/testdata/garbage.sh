#!/bin/sh
# Answers one number properly and the second with words.
read -r n; echo "$n $n"
read -r n; echo "hello there"
while read -r n; do echo "$n $n"; done
