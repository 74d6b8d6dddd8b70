#!/bin/sh
# Answers each number n with the band n-K n+K, K its first argument; a
# second argument, when given, must be the word "two words", as one word.
if [ $# -ge 2 ] && [ "$2" != "two words" ]; then exit 3; fi
while read -r n; do
  echo "$((n - $1)) $((n + $1))"
done
