#!/bin/sh
# Builds the Debian package of a build and checks it as a distribution would:
#   package_test.sh CPACK BUILD VERSION "PROGRAM..."
# lintian --pedantic reports no error and no warning; hardening-check passes
# on every program in /usr/bin; the package's version is VERSION, and every
# program whose --version prints something prints VERSION. PROGRAM... are
# the programs that hardening-check's fortify test cannot judge (see
# predictor_program in CMakeLists.txt): they are checked with --nofortify.
# Without lintian, hardening-check (devscripts) or dpkg-shlibdeps (dpkg-dev)
# the test is skipped with status 77.
set -u

cpack=$1
build=$2
version=$3
unjudged=$4

for tool in lintian hardening-check dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skip: $tool is not installed (tools/install-deps --package installs it)"
    exit 77
  fi
done

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
status=0

fail() {
  echo "FAIL: $*" >&2
  status=1
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not make the package" >&2
  exit 1
fi
set -- "$work"/out/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  fail "cpack made no single .deb: $*"
  exit 1
fi
deb=$1

got=$(dpkg-deb -f "$deb" Version)
[ "$got" = "$version" ] || fail "the package's version is '$got', not $version"

# Errors and warnings fail; pedantic and informational tags are shown, and
# each has its reason in cmake/package.cmake.
lintian --pedantic -I "$deb" >"$work/lintian.txt" 2>"$work/lintian.err"
code=$?
cat "$work/lintian.txt"
if grep -q '^[EW]: ' "$work/lintian.txt"; then
  fail "lintian reports errors or warnings (above)"
elif [ $code -ne 0 ]; then
  fail "lintian ended with status $code: $(cat "$work/lintian.err")"
fi

dpkg-deb -x "$deb" "$work/root" || {
  fail "dpkg-deb -x $deb"
  exit 1
}
programs=0
for program in "$work"/root/usr/bin/*; do
  [ -f "$program" ] || continue
  programs=$((programs + 1))
  name=${program##*/}
  # Debian 12's C start-up files carry no control-flow marks, so no program
  # linked there can: that check is left out for all.
  options=--nocfprotection
  case " $unjudged " in
    *" $name "*) options="$options --nofortify" ;;
  esac
  # shellcheck disable=SC2086
  if hardening-check $options "$program" >"$work/hardening.txt" 2>&1; then
    echo "ok: hardening-check $options $name"
  else
    fail "hardening-check $options $name:"
    cat "$work/hardening.txt" >&2
  fi

  # The predictors take no option and answer nothing on an empty input.
  printed=$(timeout 30 "$program" --version </dev/null 2>/dev/null | head -n 1)
  if [ -n "$printed" ]; then
    case "$printed" in
      *"$version"*) echo "ok: $name --version: $printed" ;;
      *) fail "$name --version prints '$printed', not version $version" ;;
    esac
  fi
done
[ $programs -gt 0 ] || fail "the package has no program in /usr/bin"

[ $status -eq 0 ] && echo "ok: $deb: version $version, lintian clean, $programs programs hardened"
exit $status
