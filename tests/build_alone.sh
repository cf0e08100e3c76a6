#!/usr/bin/env bash
# The build on a machine with a compiler and CMake and nothing else: no
# GoogleTest, no node, no em++, no valgrind, no cpp-httplib or SQLite.  In
# a fresh copy of the checkout, configured first so that CMake finds only
# the compiler and make it is given (every search path off, GoogleTest
# disabled), the README's first command must build the program and solve
# the example, saying once that the tests need GoogleTest, and that the
# class is left out; then the tests, as the README's second command runs
# them, must fail on that and on nothing else, with the tests of the page
# and of the class registered and skipped with the reason.
#
#   tests/build_alone.sh SOURCE_DIR CXX GENERATOR MAKE
set -euo pipefail

source_dir=$(cd "$1" && pwd)
cxx=$2 generator=$3 make=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/checkout
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

mkdir -p "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z | xargs -0 cp --parents -t "$copy")
else
  (cd "$source_dir" && tar --exclude='./build*' --exclude='node_modules' -cf - .) | (cd "$copy" && tar -xf -)
fi

cd "$copy"
cmake -S . -B build -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_MAKE_PROGRAM="$make" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF > "$work/configure" 2>&1 ||
  { cat "$work/configure"; fail "the first configuration"; exit 1; }

first_command=$(grep -m1 -E '^cmake .*--target hozzarendeles ' README.md)
echo "== the README's first command: $first_command"
if ! bash -c "$first_command" > "$work/out" 2> "$work/err"; then
  cat "$work/err"
  fail "the README's first command"
  exit 1
fi
said=$(grep -i 'GoogleTest\|GTest' "$work/out" "$work/err" | cut -d: -f2- || true)
echo "$said"
[ "$said" = "-- GoogleTest not found: the programs build, but the tests need it (apt-get install libgtest-dev)" ] ||
  fail "the configuration does not say in that one line, and that line alone, that the tests need GoogleTest"
grep -qxF -- "-- cpp-httplib or SQLite not found: hozzarendeles-class and its tests are left out (apt-get install libcpp-httplib-dev libsqlite3-dev)" \
  "$work/out" || fail "the configuration does not say that the class is left out without cpp-httplib and SQLite"
tail -n 2 "$work/out" | cmp -s - "$source_dir/tests/cases/worked.out" ||
  fail "the program does not answer the worked example: $(tail -n 2 "$work/out")"

echo "== the tests, but for those that build the checkout again"
status=0
ctest --test-dir build -E '^(Docs|Build)\.' --output-on-failure > "$work/tests" 2>&1 || status=$?
(( status != 0 )) || fail "ctest succeeded without GoogleTest"
grep -q "^FAILED: the tests of the programs need GoogleTest, which was not found .*apt-get install libgtest-dev" \
  "$work/tests" || fail "the failing test does not say that GoogleTest is missing"
# The tests that failed there: the one that must, and any other, named on
# one line.
failures=$(sed -n '/^The following tests FAILED:/,/^[^[:space:]]/p' "$work/tests" | grep -E '^\s+[0-9]+ - ' |
           sed -E 's/^\s+[0-9]+ - //; s/ \([^)]*\)$//' || true)
grep -qxF GoogleTest.NotFound <<< "$failures" || fail "GoogleTest.NotFound did not fail"
others=$(grep -vxF GoogleTest.NotFound <<< "$failures" | paste -sd, - | sed 's/,/, /g' || true)
[ -z "$others" ] || fail "in the build without GoogleTest, node and em++, these tests failed too: $others"
for name in Page.ScriptParses Page.Pure Page.RunInTheBrowser Page.Problem Page.ForEveryone Page.InTheBrowser \
            Page.ClassQueue Wasm.SameAsNative.{0..7}; do
  grep -qxF "	  $name: Node.js is not installed" "$work/tests" ||
    fail "$name is not registered and skipped because Node.js is missing"
done
for name in Class.Api Class.KilledAndStartedAgain Class.DiskFull Class.InTheBrowser; do
  grep -qxF "	  $name: hozzarendeles-class was not built: cpp-httplib or SQLite is missing (apt-get install libcpp-httplib-dev libsqlite3-dev)" \
    "$work/tests" || fail "$name is not registered and skipped because the class's libraries are missing"
done
# What that build's tests said, where something above failed: node is
# hidden there on purpose, so that its tests' "Node.js is not installed"
# is what they must say, not what is wrong with this machine.
if (( failed != 0 )); then
  echo "== what the tests of the build without GoogleTest, node and em++ said (node hidden on purpose):"
  sed 's/^/  | /' "$work/tests"
fi
(( failed == 0 )) && echo "the program builds with a compiler and CMake alone"
exit "$failed"
