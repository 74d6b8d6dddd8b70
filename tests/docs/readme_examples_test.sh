#!/bin/sh
# Runs the examples of the README and of doc/bandscore.md against the
# programs of a build and compares their output with what the pages show, so
# that no example goes stale when a program changes:
#   readme_examples_test.sh SOURCE_DIR BIN_DIR
# In each ```console block, a line "$ printf ..." or "$ bandscore ..." is a
# command, and the lines under it, up to the next "$ " line or the block's
# end, are its output; a line "..." there stands for any lines, up to one
# equal to the line after it. The ```python block is the script band50.py
# the README has the reader write (its examples are skipped without
# python3). Other commands (exporting PATH, typing at a terminal) are not
# run.
set -u

source=$1
bin=$(cd "$2" && pwd)
status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Splits the README into tmp/N.cmd and tmp/N.out; writes tmp/band50.py.
awk -v dir="$tmp" '
  /^```console$/ { console = 1; n = ""; next }
  /^```python$/ { python = 1; next }
  /^```$/ { console = 0; python = 0; n = ""; next }
  python { print > (dir "/band50.py"); next }
  !console { next }
  /^\$ / {
    n = ""
    command = substr($0, 3)
    if (command ~ /^(printf|bandscore) /) {
      count++
      n = count
      print command > (dir "/" n ".cmd")
      printf "" > (dir "/" n ".out")
    }
    next
  }
  n != "" { print > (dir "/" n ".out") }
' "$source/README.md" "$source/doc/bandscore.md"

[ -f "$tmp/1.cmd" ] || { echo "FAIL: no example found in README.md" >&2; exit 1; }
chmod +x "$tmp/band50.py" 2>/dev/null

# Whether the lines of file $2 are those of file $1, "..." lines in $1
# standing for any run of lines.
matches() {
  awk '
    NR == FNR { want[++wants] = $0; next }
    { got[++gots] = $0 }
    END {
      i = 1; j = 1
      while (i <= wants) {
        if (want[i] == "...") {
          i++
          while (j <= gots && (i > wants || got[j] != want[i])) j++
          if (i > wants) { j = gots + 1; break }
          continue
        }
        if (j > gots || got[j] != want[i]) exit 1
        i++; j++
      }
      exit j <= gots
    }
  ' "$1" "$2"
}

for command in "$tmp"/*.cmd; do
  n=${command%.cmd}
  line=$(cat "$command")
  case "$line" in
    *band50.py*) command -v python3 >/dev/null || { printf 'skipped (no python3): %s\n' "$line"; continue; } ;;
  esac
  (cd "$tmp" && PATH="$bin:$PATH" sh -c "$line") >"$n.got" 2>&1
  if matches "$n.out" "$n.got"; then
    printf 'ok: %s\n' "$line"
  else
    printf 'FAIL: example differs: %s\n' "$line" >&2
    diff "$n.out" "$n.got" >&2
    status=1
  fi
done
exit $status
