#!/bin/sh
# Answers three numbers, then fails at the fourth as a script does: seven
# lines on standard error, exit status 1.
read -r n; echo "$n $n"
read -r n; echo "$n $n"
read -r n; echo "$n $n"
read -r n
for i in 1 2 3 4 5 6 7; do echo "error line $i" >&2; done
exit 1
