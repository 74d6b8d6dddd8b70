#!/bin/sh
# Configures and builds a second tree as a machine with nothing but a
# compiler and CMake would: CLI11, nlohmann-json, GoogleTest and Google
# Benchmark hidden. Configuring must succeed and say what it leaves out and
# which packages bring it; the predictors and bandwrap must be built, and
# nothing else, and they must install and answer from a prefix.
#   minimal_build_test.sh CMAKE SOURCE [CMAKE-ARGUMENT...]
set -u

cmake=$1
source=$2
shift 2
here=$(dirname "$0")

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
build=$work/build
status=0

fail() {
  echo "FAIL: $*" >&2
  status=1
}

if ! "$cmake" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  "$@" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  echo "FAIL: configuring without CLI11, nlohmann-json, GoogleTest and Google Benchmark" >&2
  exit 1
fi
for said in "bandscore is skipped" libcli11-dev nlohmann-json3-dev "tests are skipped" \
  libgtest-dev; do
  grep -qF "$said" "$work/configure.log" || fail "configuring did not say '$said'"
done

if ! "$cmake" --build "$build" -j 2 >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "FAIL: building the tree configured without the packages" >&2
  exit 1
fi

. "$build/generated/programs.sh"
built="$predictors bandwrap"
(cd "$build/bin" && ls | sort) >"$work/programs.txt"
printf '%s\n' $built | sort >"$work/expected.txt"
if ! cmp -s "$work/expected.txt" "$work/programs.txt"; then
  fail "the programs built differ from the predictors and bandwrap (- expected, + built):"
  diff -u "$work/expected.txt" "$work/programs.txt" | sed -n '3,$p' >&2
fi

sh "$here/install_test.sh" "$cmake" "$build" "$built" || status=1

[ $status -eq 0 ] && echo "ok: the predictors and bandwrap build without the optional packages"
exit $status
