#!/bin/sh
# Starts a process that leaves this one's process group, and once it has
# left writes its id to FAKE_ESCAPEE_FILE; then answers each number n with
# n-1 n+1. How it leaves ($1): setsid (a session of its own), setpgid (a
# group of its own) or daemon (a session of its own, its parent gone at
# once: an orphan while this one still runs). With "hang" as $2 it sleeps
# at the third number, in its own group.
. "$(dirname "$0")/common.sh"
part="$FAKE_ESCAPEE_FILE.part"
rm -f "$part"
case "${1:-setsid}" in
  setsid) setsid sh -c 'echo $$ >"$0"; exec sleep 1000' "$part" </dev/null >/dev/null 2>&1 & ;;
  setpgid)
    perl -e 'setpgrp(0, 0) or exit 1; open(my $f, ">", $ARGV[0]) or exit 1; print $f "$$\n";
             close($f); sleep 1000' "$part" </dev/null >/dev/null 2>&1 & ;;
  daemon)
    (setsid sh -c 'echo $$ >"$0"; exec sleep 1000' "$part" </dev/null >/dev/null 2>&1 &) ;;
esac
while [ ! -s "$part" ]; do sleep 0.01; done
mv "$part" "$FAKE_ESCAPEE_FILE"
t=0
while read -r n; do
  t=$((t + 1))
  if [ "$t" -eq 3 ] && [ "${2:-}" = hang ]; then sleep 1000; fi
  echo "$((n - 1)) $((n + 1))"
done
