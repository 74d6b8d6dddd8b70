#!/bin/sh
# Writes the Debian changelog of the package from CHANGELOG.md:
#   debian_changelog.sh CHANGELOG.md PACKAGE VERSION MAINTAINER OUT
# Every released section, "## [X.Y.Z] - YYYY-MM-DD", becomes one entry, its
# "- " items the entry's "  * " items, filled to 78 columns; the Unreleased
# section is left out. The newest release must be VERSION, the version the
# package is built with, or OUT is not written and the status is 1.
set -eu

if [ $# -ne 5 ]; then
  echo "usage: $0 CHANGELOG.md PACKAGE VERSION MAINTAINER OUT" >&2
  exit 2
fi
out=$5
trap 'rm -f "$out.tmp"' EXIT

LC_ALL=C awk -v package="$2" -v version="$3" -v maintainer="$4" '
function fail(message) {
  printf "%s:%d: %s\n", FILENAME, FNR, message > "/dev/stderr"
  failed = 1
  exit 1
}

# The item gathered so far, filled to 78 columns.
function flushItem(    count, words, i, line) {
  if (item == "") return
  gsub(/`/, "", item)
  count = split(item, words, " ")
  line = "  *"
  for (i = 1; i <= count; i++) {
    if (length(line) + 1 + length(words[i]) > 78 && line !~ /^ *\*?$/) {
      out = out line "\n"
      line = "   "
    }
    line = line " " words[i]
  }
  out = out line "\n"
  item = ""
}

function flushEntry() {
  flushItem()
  if (entryVersion == "") return
  if (!hasItems) fail("release " entryVersion " has no items")
  out = out "\n -- " maintainer "  " entryDate "\n"
  entryVersion = ""
}

# "Mon, 14 Dec 2026 00:00:00 +0000" for "2026-12-14".
function rfc2822(day,    command, stamp) {
  command = "date -u -R -d " day
  if ((command | getline stamp) <= 0) fail("not a date: " day)
  close(command)
  return stamp
}

/^## \[Unreleased\]/ { flushEntry(); skipping = 1; next }
/^## \[/ {
  flushEntry()
  skipping = 0
  if (!match($0, /^## \[[0-9][0-9.]*\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/))
    fail("release heading is not \"## [X.Y.Z] - YYYY-MM-DD\": " $0)
  entryVersion = $2
  gsub(/[][]/, "", entryVersion)
  if (!released && entryVersion != version)
    fail("the newest release is " entryVersion ", the build is version " version)
  if (released) out = out "\n"
  released = 1
  hasItems = 0
  entryDate = rfc2822($4)
  out = out package " (" entryVersion ") unstable; urgency=medium\n\n"
  next
}
skipping || entryVersion == "" { next }
/^- / { flushItem(); item = substr($0, 3); hasItems = 1; next }
/^  +[^ ]/ && item != "" { item = item " " $0; next }
/^$/ { flushItem(); next }
{ fail("not an item line: " $0) }
END {
  if (failed) exit 1
  flushEntry()
  if (!released) fail("no released section")
  printf "%s", out
}
' "$1" >"$out.tmp"
mv "$out.tmp" "$out"
