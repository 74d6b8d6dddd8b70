#!/bin/sh
# Answers one number, reads the second and ends by the signal SIGUSR1.
read -r n; echo "$n $n"
read -r n
kill -USR1 $$
sleep 30
