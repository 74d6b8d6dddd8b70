#!/bin/sh
# Installs a build into a fresh prefix and runs what was installed:
#   install_test.sh CMAKE BUILD "PROGRAM..."
# PROGRAM... are the programs the build makes; each must be installed with
# its page and work from the prefix, and the others must not be installed.
set -u

cmake=$1
build=$2
built=$3
# The lists of programs CMake wrote for this build: $programs, $predictors.
. "$build/generated/programs.sh"
all=$programs

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# man drops its privileges when run as root: the pages must be readable.
chmod 755 "$work"
prefix=$work/prefix
bin=$prefix/bin
man1=$prefix/share/man/man1
status=0

fail() {
  echo "FAIL: $*" >&2
  status=1
}

isBuilt() {
  case " $built " in
    *" $1 "*) return 0 ;;
    *) return 1 ;;
  esac
}

if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install $build --prefix $prefix" >&2
  exit 1
fi

# Exactly the built programs, their compressed pages and the two documents,
# nothing else.
expected=$work/expected.txt
printf '%s\n' share/doc/numberstream/copyright share/doc/numberstream/changelog.gz >"$expected"
for program in $all; do
  if isBuilt "$program"; then
    echo "bin/$program" >>"$expected"
    echo "share/man/man1/$program.1.gz" >>"$expected"
  else
    echo "skip: $program is not built in this tree"
  fi
done
sort -o "$expected" "$expected"
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$work/installed.txt"
if ! cmp -s "$expected" "$work/installed.txt"; then
  fail "installed files differ from the expected ones (- expected, + installed):"
  diff -u "$expected" "$work/installed.txt" | sed -n '3,$p' >&2
fi

# Each installed page is found by name under the prefix and renders.
for program in $built; do
  [ -x "$bin/$program" ] || fail "$bin/$program is not an executable"
  found=$(man -M "$prefix/share/man" -w "$program" 2>&1)
  [ "$found" = "$man1/$program.1.gz" ] ||
    fail "man -w $program found '$found', not $man1/$program.1.gz"
  text=$(LC_ALL=C MANWIDTH=80 man -M "$prefix/share/man" "$program" 2>&1)
  printf '%s\n' "$text" | grep -Eq "^ *$program +- " ||
    fail "man $program does not show its NAME line"
done

# Runs PROGRAM on INPUT and compares its output with EXPECTED byte for byte
# (both with printf's backslash escapes), and its exit status with 0.
checkAnswers() {
  program=$1
  input=$2
  expected=$3
  isBuilt "$program" || return 0
  printf '%b' "$input" >"$work/in"
  printf '%b' "$expected" >"$work/want"
  "$bin/$program" <"$work/in" >"$work/got" 2>"$work/err"
  code=$?
  [ $code -eq 0 ] || fail "$program exited with status $code"
  [ -s "$work/err" ] && fail "$program wrote to standard error: $(cat "$work/err")"
  if ! cmp -s "$work/want" "$work/got"; then
    fail "$program answered (- expected, + answered):"
    diff -u "$work/want" "$work/got" | sed -n '3,$p' >&2
  fi
}

checkAnswers flatband-1000 '5\n-5\nabc\n' '-995 1005\n-1005 995\n-1000 1000\n'
checkAnswers flatband-100 '5\n0\n' '-95 105\n-100 100\n'
checkAnswers pearsight '10\nx\n20\n' '0 20\n10 30\n'
checkAnswers slopecast '1\n2\n3\n' '-5 7\n-2 10\n-1 11\n'
checkAnswers adaptband 'x\n100\n' '99 101\n'

if isBuilt bandscore; then
  page=$man1/bandscore.1.gz
  LC_ALL=C MANWIDTH=200 man --nh --nj -l "$page" >"$work/page.txt" 2>/dev/null

  # Every long option of --help is documented on the page.
  if "$bin/bandscore" --help >"$work/help.txt" 2>&1; then
    options=$(grep -o -- '--[a-z][a-z-]*' "$work/help.txt" | sort -u)
    [ -n "$options" ] || fail "bandscore --help lists no long option"
    for option in $options; do
      grep -Eq -- "$option([^a-z-]|\$)" "$work/page.txt" ||
        fail "bandscore's page does not document $option"
    done
  else
    fail "bandscore --help exited with status $?"
  fi

  # Run with a PATH that holds no predictor: the default programs come from
  # the folder bandscore is installed in, and each of them runs cleanly.
  PATH=/usr/bin:/bin "$bin/bandscore" -q --format json constant:20 \
    >"$work/scores.json" 2>"$work/scores.err"
  code=$?
  [ $code -eq 0 ] || fail "bandscore exited with status $code: $(cat "$work/scores.err")"
  expectedRows=0
  for program in $predictors; do
    isBuilt "$program" || continue
    expectedRows=$((expectedRows + 1))
    grep -Eq "\"program\": *\"([^\"]*/)?$program\"" "$work/scores.json" ||
      fail "bandscore's default run has no row for $program"
  done
  clean=$(grep -Eo '"problem": *null' "$work/scores.json" | wc -l)
  [ "$clean" -eq "$expectedRows" ] ||
    fail "$clean rows without a problem, not $expectedRows: $(cat "$work/scores.json")"

  # Every reported column is documented on the page.
  keys=$(grep -Eo '"[a-z_0-9]+" *:' "$work/scores.json" | tr -d '": ' | sort -u)
  [ -n "$keys" ] || fail "bandscore's JSON has no keys"
  for key in $keys; do
    grep -Eq "(^|[^a-z_])$key([^a-z_0-9]|\$)" "$work/page.txt" ||
      fail "bandscore's page does not document the column $key"
  done
fi

if isBuilt bandwrap && isBuilt slopecast; then
  # The predictor is found on PATH, from the prefix; every number answered.
  printf '1\n2\nx\n3\n' | PATH=$bin:/usr/bin:/bin "$bin/bandwrap" -c 0.8 -- slopecast \
    >"$work/wrapped.txt" 2>"$work/wrapped.err"
  code=$?
  [ $code -eq 0 ] || fail "bandwrap exited with status $code: $(cat "$work/wrapped.err")"
  lines=$(grep -Ec '^-?[0-9]+ -?[0-9]+$' "$work/wrapped.txt")
  [ "$lines" -eq 3 ] || fail "bandwrap answered $lines bands, not 3: $(cat "$work/wrapped.txt")"

  # Every long option of --help is documented on the page.
  LC_ALL=C MANWIDTH=200 man --nh --nj -l "$man1/bandwrap.1.gz" >"$work/wrap-page.txt" 2>/dev/null
  "$bin/bandwrap" --help >"$work/wrap-help.txt" 2>&1 || fail "bandwrap --help exited with status $?"
  for option in $(grep -o -- '--[a-z][a-z-]*' "$work/wrap-help.txt" | sort -u); do
    grep -Eq -- "$option([^a-z-]|\$)" "$work/wrap-page.txt" ||
      fail "bandwrap's page does not document $option"
  done
fi

[ $status -eq 0 ] && echo "ok: installed into a temporary prefix: ${built:-nothing}"
exit $status
