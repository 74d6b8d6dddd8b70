#!/bin/sh
# Answers two numbers, then reads the third and never answers: it waits in
# a child process of its own, which must be stopped with it.
read -r n; echo "$n $n"
read -r n; echo "$n $n"
read -r n
sleep 30
