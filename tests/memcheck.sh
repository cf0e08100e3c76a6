#!/usr/bin/env bash
# The run without a trace under valgrind's memcheck: its bounds are plain data
# that is never cleared, so every value it reads must have been written first,
# and no read or write may leave its arrays.
#
#   tests/memcheck.sh VALGRIND PROGRAM TABLE_FIRST BENCH-GEN TESTS_DIR
#
# Runs PROGRAM with standard error on /dev/null on every whole-run case, every
# problem of the fuzzing corpus and a few 20 x 20 problems that reach every
# part of the bounds (negative costs in every column, or in the last ones, as
# costs from -100 to 1000 and as ties, and costs at the brink of the ceiling
# with a few far below, which the table of the least slack each row set
# needs serves); and TABLE_FIRST, the program with that table from its first
# step, on the 20 x 20 problems.
# Fails on the first memcheck error.  Four runs at a time (fewer on fewer
# cores), as ctest counts it.
set -euo pipefail
valgrind=$1
program=$2
table_first=$3
generator=$4
tests=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Twelve 20 x 20 problems from the benchmark's generator that reach every
# part of the bounds and the table.
for seed in 1 2 3; do
  for kind in "wide 20 20" "lastneg 20 20 6" "tiesneg 20 20" "brink 20 20 3 2000 5000"; do
    "$generator" $kind "$seed" > "$work/$(echo "$kind" | tr ' ' -)-$seed.in"
  done
done

inputs=("$tests"/cases/*.in "$tests"/fuzz/corpus/* "$work"/*.in)
export valgrind
# Refused inputs end with status 1, which is theirs; 99 is memcheck's.
check() {
  local status=0
  "$valgrind" -q --error-exitcode=99 "$1" < "$2" > /dev/null 2> /dev/null || status=$?
  if [ "$status" -eq 99 ]; then
    echo "memcheck found an error with $2; to see it: $valgrind $1 < $2 2>/dev/null" >&2
    exit 255  # stops xargs
  fi
}
export -f check
{ for input in "${inputs[@]}"; do printf '%s\n%s\n' "$program" "$input"; done
  for input in "$work"/*.in; do printf '%s\n%s\n' "$table_first" "$input"; done; } |
  xargs -P "$(( $(nproc) < 4 ? $(nproc) : 4 ))" -n 2 -d '\n' bash -c 'check "$1" "$2"' _
echo "memcheck: no error in $(( ${#inputs[@]} + $(ls "$work"/*.in | wc -l) )) result-only runs"
