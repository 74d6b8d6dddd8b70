#!/bin/sh
# Answers the first number with a line of 300 digits.
read -r n
printf '%0300d\n' 0
while read -r n; do echo "$n $n"; done
