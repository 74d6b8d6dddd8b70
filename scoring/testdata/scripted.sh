#!/bin/sh
# Answers each number with the next line of the file $FAKE_ANSWERS, as it
# stands; ends when the file has no more lines.
exec 3<"$FAKE_ANSWERS"
while read -r n; do
  IFS= read -r answer <&3 || exit 0
  printf '%s\n' "$answer"
done
