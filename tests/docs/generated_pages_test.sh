#!/bin/sh
# The pages of doc/ that tools/doc-page writes name the commit they were
# made from, so each must come from a clean one:
#   generated_pages_test.sh SOURCE_DIR
# Every generated page of the source tree must name a commit, and not as a
# trial; and tools/doc-page, run in a scratch repository, writes a page from
# a clean commit, refuses one line and status 1 with changes to a tracked
# file (not with changes to a generated page alone), and with DOC_PAGE_TRIAL=1
# writes a page that verify refuses.
set -u

source=$1
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The committed pages.
for page in doc/evaluation.md doc/evaluation-corpus.md doc/benchmark.md doc/models.md doc/peers.md; do
  [ -f "$source/$page" ] || continue
  "$source/tools/doc-page" verify "$source/$page" || fail "$page is not from a clean commit"
done

# The command itself, in a scratch repository.
command -v git >/dev/null 2>&1 || { echo "SKIP: no git"; exit "$status"; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
repo=$tmp/repo
mkdir -p "$repo/tools" "$repo/doc"
cp "$source/tools/doc-page" "$repo/tools/"
printf 'a\n' > "$repo/tracked.txt"
printf '# old\n' > "$repo/doc/benchmark.md"
printf '| a | b |\n' > "$tmp/report.md"
git -C "$repo" init -q
git -C "$repo" -c user.name=t -c user.email=t@t add tracked.txt tools doc
git -C "$repo" -c user.name=t -c user.email=t@t commit -qm start
commit=$(git -C "$repo" rev-parse --short HEAD)
write() {
  (cd "$repo" && tools/doc-page benchmark "$tmp/report.md" doc/benchmark.md "make bench") \
    > "$tmp/out" 2> "$tmp/err"
}

write || fail "a clean commit: status $?"
grep -q "from commit $commit, on " "$repo/doc/benchmark.md" || fail "a clean commit: no commit named"
"$repo/tools/doc-page" verify "$repo/doc/benchmark.md" > /dev/null ||
  fail "a clean commit's page refused by verify"
grep -q '^| a | b |$' "$repo/doc/benchmark.md" || fail "the report is not in the page"

# The page just written is itself a change: it does not count.
write || fail "a change to the generated page alone: status $?"

printf 'b\n' >> "$repo/tracked.txt"
cp "$repo/doc/benchmark.md" "$tmp/before"
if write; then fail "a tracked file changed: the page was written"; fi
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "a tracked file changed: not one line: $(cat "$tmp/err")"
grep -q "^doc-page: .*tracked.txt" "$tmp/err" || fail "the refusal names no file: $(cat "$tmp/err")"
cmp -s "$tmp/before" "$repo/doc/benchmark.md" || fail "a refused page was changed"
if (cd "$repo" && tools/doc-page check 2> /dev/null); then fail "check passes a changed tree"; fi

DOC_PAGE_TRIAL=1 write || fail "a trial: status $?"
grep -q "from commit $commit, from a work tree with changes, a trial not for commit" \
  "$repo/doc/benchmark.md" || fail "a trial page is not marked"
if "$repo/tools/doc-page" verify "$repo/doc/benchmark.md" > "$tmp/out"; then
  fail "verify passes a trial page"
fi
grep -q "doc/benchmark.md was not written from a clean commit" "$tmp/out" ||
  fail "verify does not name the page: $(cat "$tmp/out")"

printf '# Benchmark\n\nno line of its run\n' > "$tmp/bare.md"
if "$source/tools/doc-page" verify "$tmp/bare.md" > /dev/null; then
  fail "verify passes a page that names no run"
fi

[ "$status" -eq 0 ] && echo "generated pages: ok"
exit "$status"
