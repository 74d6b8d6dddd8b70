#!/bin/sh
# Checks one manual page as the build wrote it:
#   man_page_test.sh PAGE SECTION...
# The page renders with `man --warnings` and no warning at all, every
# placeholder of its source has been filled in, its NAME line is one that
# whatis and apropos can index, and it has each SECTION named.
set -u

page=$1
shift
status=0

fail() {
  echo "FAIL: $page: $*" >&2
  status=1
}

if [ ! -s "$page" ]; then
  echo "FAIL: $page: no such page, or empty" >&2
  exit 1
fi

# Both the plain-text and the UTF-8 renderings, at a common and at a narrow
# width: groff and man report bad macros, bad escapes and lines that cannot
# be fitted on standard error; --warnings=w asks groff for all its warnings.
for warn in --warnings --warnings=w; do
  for locale in C C.UTF-8; do
    for width in 80 60; do
      warnings=$(LC_ALL=$locale MANWIDTH=$width man "$warn" -l "$page" 2>&1 >/dev/null)
      if [ -n "$warnings" ]; then
        fail "warnings from man $warn with LC_ALL=$locale MANWIDTH=$width:"
        printf '%s\n' "$warnings" >&2
      fi
    done
  done
done

if grep -n '@[A-Za-z_][A-Za-z_0-9]*@' "$page" >&2; then
  fail "placeholders left unfilled (above)"
fi

# lexgrog reads the NAME section the way mandb does for whatis.
whatis=$(lexgrog "$page" 2>&1)
case $whatis in
  *': "'*' - '*) ;;
  *) fail "NAME line not understood by lexgrog: $whatis" ;;
esac

text=$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null)
# Lines that are not filled, such as examples, must fit the width too.
wide=$(printf '%s\n' "$text" | awk 'length > 80')
if [ -n "$wide" ]; then
  fail "lines wider than 80 columns:"
  printf '%s\n' "$wide" >&2
fi
for section in "$@"; do
  if ! printf '%s\n' "$text" | grep -qx "$section"; then
    fail "no section $section"
  fi
done

[ $status -eq 0 ] && echo "ok: $page"
exit $status
