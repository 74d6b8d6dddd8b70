#!/bin/sh
# Answers two numbers, reads the third and ends with exit status 3.
read -r n; echo "$n $n"
read -r n; echo "$n $n"
read -r n
exit 3
