#!/bin/sh
# Answers only once its partner runs too: leaves the file $1/$2, waits for
# the file $1/$3, then answers each number n with n n. Two of them finish
# only when they run side by side.
touch "$1/$2"
while [ ! -e "$1/$3" ]; do sleep 0.01; done
while read -r n; do
  echo "$n $n"
done
