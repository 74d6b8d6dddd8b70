#!/bin/sh
# Answers two numbers, then reads the third and never answers: it waits in
# a child process of its own, which must be stopped with it. When
# $FAKE_PID_FILE is set, writes its process id there first.
if [ -n "${FAKE_PID_FILE:-}" ]; then
  echo $$ >"$FAKE_PID_FILE.part" && mv "$FAKE_PID_FILE.part" "$FAKE_PID_FILE"
fi
read -r n; echo "$n $n"
read -r n; echo "$n $n"
read -r n
sleep 30
