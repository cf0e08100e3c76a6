#!/usr/bin/env bash
# The run without a trace under valgrind's memcheck: its bounds are plain data
# that is never cleared, so every value it reads must have been written first,
# and no read or write may leave its arrays.
#
#   tests/memcheck.sh VALGRIND PROGRAM EAGER TESTS_DIR
#
# Runs PROGRAM with standard error on /dev/null on every whole-run case, every
# problem of the fuzzing corpus and a few 20 x 20 problems that reach every
# part of the bounds (negative costs in every column, or in the last ones, as
# costs from -100 to 1000 and as ties, and costs at the brink of the ceiling
# with a few far below, which the memo of subtrees serves); and EAGER, the
# program with that memo from its first step, on the 20 x 20 problems.
# Fails on the first memcheck error.  Four runs at a time (fewer on fewer
# cores), as ctest counts it.
set -euo pipefail
valgrind=$1
program=$2
eager=$3
tests=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 20 x 20 problem in the pairs format, every pair present: kind 0 costs from
# -100 to 1000, kind 1 costs 5 or 6 with a negative one now and then in the
# last three columns, kind 2 costs 1 to 3 with a few negative, kind 3 costs
# within 1 of 5000 with one in thirty from -2000 to -5000.
problem() {
  awk -v seed="$1" -v kind="$2" 'BEGIN {
    srand(seed)
    print "20 20"
    for (r = 1; r <= 20; ++r) {
      line = "20"
      for (c = 1; c <= 20; ++c) {
        if (kind == 0) v = int(rand() * 1101) - 100
        else if (kind == 1) v = (c >= 18 && rand() < 0.3) ? -int(rand() * 20) - 1 : 5 + int(rand() * 2)
        else if (kind == 2) v = (1 + int(rand() * 3)) * (rand() < 0.1 ? -1 : 1)
        else v = rand() < 1 / 30 ? -2000 - int(rand() * 3001) : 4999 + int(rand() * 3)
        if (v == 0) v = 1
        line = line " " c " " v
      }
      print line
    }
  }'
}
for seed in 1 2 3; do
  for kind in 0 1 2 3; do problem "$seed" "$kind" > "$work/p$seed-$kind.in"; done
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
  for input in "$work"/*.in; do printf '%s\n%s\n' "$eager" "$input"; done; } |
  xargs -P "$(( $(nproc) < 4 ? $(nproc) : 4 ))" -n 2 -d '\n' bash -c 'check "$1" "$2"' _
echo "memcheck: no error in $(( ${#inputs[@]} + $(ls "$work"/*.in | wc -l) )) result-only runs"
