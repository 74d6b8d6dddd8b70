#!/usr/bin/env python3
# Answers each number n with n-2 n+2, printed and flushed line by line.
import os
import sys

if os.environ.get("FAKE_PID_FILE"):
    with open(os.environ["FAKE_PID_FILE"], "w") as f:
        f.write(f"{os.getpid()}\n")
while True:
    line = sys.stdin.readline()
    if not line:
        break
    n = int(line)
    print(f"{n - 2} {n + 2}", flush=True)
