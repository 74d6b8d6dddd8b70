#!/bin/sh
# Checks what `make demo` shows, on the programs of a build:
#   demo_test.sh SOURCE_DIR BUILD_DIR
# tools/quietly keeps a build's progress out of sight unless the build
# fails; tools/demo marks each band that missed the next number, and its
# scoreboard says which way the interval score goes and what alpha is.
set -u

source=$1
build=$2
status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  status=1
}

# quietly: silent on success with the output in the log; on failure the
# output, the command and its exit status.
out=$("$source/tools/quietly" "$tmp/log/ok.log" sh -c 'echo progress 1; echo progress 2 >&2' 2>&1) ||
  fail "quietly: a command that succeeds fails"
[ -z "$out" ] || fail "quietly: a command that succeeds shows: $out"
grep -q 'progress 2' "$tmp/log/ok.log" || fail "quietly: the log lacks the output"
out=$("$source/tools/quietly" "$tmp/log/bad.log" sh -c 'echo progress; echo broken >&2; exit 3' 2>&1)
code=$?
[ "$code" -eq 3 ] || fail "quietly: exit status $code instead of 3"
case "$out" in
  *progress*broken*"failed with exit status 3"*) ;;
  *) fail "quietly: a failing command shows: $out" ;;
esac

# The demo itself, from the source folder as make runs it.
cd "$source" || exit 1
if ! "$source/tools/demo" "$build" >"$tmp/demo.out" 2>"$tmp/demo.err"; then
  cat "$tmp/demo.err" >&2
  fail "tools/demo failed"
fi
[ -s "$tmp/demo.err" ] && fail "tools/demo wrote to standard error: $(cat "$tmp/demo.err")"

# Every band row: the number, then for each program "LOWER .. UPPER" and
# "miss" exactly when the number of the next row fell outside.
awk '
  /^number / { table = 1; next }
  table && NF == 0 { exit }
  table { rows[++count] = $0 }
  END {
    if (count < 3) { print "FAIL: no band table"; exit 1 }
    bad = 0
    marks = 0
    for (r = 1; r <= count; r++) {
      n = split(rows[r], f, " ")
      next_ = r < count ? substr(rows[r + 1], 1, 8) + 0 : ""
      i = 2
      bands = 0
      while (i <= n) {
        lower = f[i] + 0; upper = f[i + 2] + 0; i += 3
        marked = i <= n && f[i] == "miss"
        if (marked) { i++; marks++ }
        missed = r < count && (next_ < lower || next_ > upper)
        if (marked != missed) { print "FAIL: row " r " band " lower " .. " upper; bad = 1 }
        bands++
      }
      if (bands != 5) { print "FAIL: row " r " has " bands " bands"; bad = 1 }
    }
    if (marks == 0) { print "FAIL: no band is marked"; bad = 1 }
    exit bad
  }' "$tmp/demo.out" || fail "the band table's marks"

grep -q '^miss: the next number fell outside the band' "$tmp/demo.out" ||
  fail "no line says what miss means"
grep -q '^lower interval_score is better: .*(alpha 0\.1)$' "$tmp/demo.out" ||
  fail "the scoreboard does not say which score is better and what alpha is"
[ -s "$build/demo.svg" ] || fail "no plot written"

exit $status
