#!/bin/sh
# Shows that the build's hardening flags include a working _FORTIFY_SOURCE:
#   fortify_test.sh PROBE
# PROBE (fortify_probe.cc, built like every program) must abort with glibc's
# "buffer overflow detected" when asked to read more than its buffer holds,
# and end cleanly when the count fits.
set -u

probe=$1
status=0
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# glibc writes the message to the terminal unless told otherwise; no core file.
LIBC_FATAL_STDERR_=1
export LIBC_FATAL_STDERR_
ulimit -c 0

"$probe" 8 2>"$work/fits.err"
code=$?
[ $code -eq 0 ] || {
  echo "FAIL: $probe 8 ended with status $code: $(cat "$work/fits.err")" >&2
  status=1
}

# 134 is the shell's status of a process ended by SIGABRT.
"$probe" 16 2>"$work/over.err"
code=$?
if [ $code -ne 134 ]; then
  echo "FAIL: $probe 16 ended with status $code, not by SIGABRT (134):" \
    "the read is not checked" >&2
  status=1
elif ! grep -q 'buffer overflow detected' "$work/over.err"; then
  echo "FAIL: $probe 16 aborted without glibc's overflow message: $(cat "$work/over.err")" >&2
  status=1
fi

[ $status -eq 0 ] && echo "ok: a read beyond its buffer is stopped by the fortified check"
exit $status
