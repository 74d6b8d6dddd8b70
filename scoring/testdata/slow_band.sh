#!/bin/sh
# A proper predictor that takes a twentieth of a second for each answer.
while read -r n; do
  sleep 0.05
  echo "$n $n"
done
