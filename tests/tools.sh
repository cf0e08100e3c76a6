#!/usr/bin/env bash
# The tools beside the programs, run as a user runs them.
#
#   tests/tools.sh solve-many SOURCE_DIR PROGRAM   tools/solve-many on this machine
#   tests/tools.sh parallel SOURCE_DIR PROGRAM     the same problems through GNU
#                                                  parallel (--sshlogin :), which
#                                                  must give what the local run gives;
#                                                  77 (skipped) without parallel
#   tests/tools.sh sent SOURCE_DIR PROGRAM         the same sent to another machine,
#                                                  and their results brought back;
#                                                  77 without parallel or rsync
#   tests/tools.sh missing SOURCE_DIR              bench/run and the fuzzing campaigns
#                                                  without hyperfine or AFL++
#   tests/tools.sh sent-stress SOURCE_DIR PROGRAM [RUNS [PROBLEMS]]
#                                                  by hand, not in CI: RUNS runs (100) of
#                                                  PROBLEMS problems (200) in one folder
#                                                  sent as above; each must bring back
#                                                  every result.  Run it on a loaded
#                                                  machine (a busy loop on every core)
#
# Exit status 0 when every check holds, 1 with each failed one named.
set -euo pipefail

mode=$1
source_dir=$(cd "$2" && pwd)
program=${3:-}
solve_many=$source_dir/tools/solve-many
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# Runs a command; its status must be STATUS and its standard error's first
# line FIRST.
check() {
  local want_status=$1 want_first=$2 status=0 first
  shift 2
  "$@" > "$work/out" 2> "$work/err" || status=$?
  first=$(head -n 1 "$work/err")
  (( status == want_status )) || fail "$*: status $status, not $want_status ($first)"
  [ "$first" = "$want_first" ] || fail "$*: said \"$first\", not \"$want_first\""
}

# Problems in DIR: the examples, one that the program refuses in a folder
# below, and one beside them that is not a problem file (.in).
problems() {
  mkdir -p "$1/more"
  cp "$source_dir"/examples/*.txt "$1/"
  cp "$source_dir"/tests/cases/{tie_keeps_first,negative_cost_misses_cheaper}.in "$1/more/"
  for f in "$1"/more/*.in; do mv "$f" "${f%.in}.txt"; done
  printf '2 2\n2 1 5 25 3\n1 1 4\n' > "$1/more/bad.txt"
  printf '1 1\n1 1 5\n' > "$1/left-alone.in"
}
refused="hozzarendeles: line 2, row 1, pair 2: expected a column number (0 to 20), found 25"

# A stand-in ssh for GNU parallel: it runs the command in the folder $1, as
# a login there would, with that folder as HOME and the shell a real sshd
# sets (THERE_SHELL, to try one that does not start).
stand_in_ssh() {
  cat > "$work/ssh" <<'END'
#!/bin/sh
while [ $# -gt 0 ]; do
  case $1 in
    -[bcDEeFIiJLlmOopQRSWw]) shift 2 ;;
    -*) shift ;;
    *) break ;;
  esac
done
shift
[ "${1:-}" != -- ] || shift
cd "$THERE" && HOME=$THERE SHELL=${THERE_SHELL-/bin/sh} exec sh -c "$*"
END
  chmod +x "$work/ssh"
  export PARALLEL_SSH=$work/ssh THERE=$1
}

case $mode in
solve-many)
  problems "$work/p"
  cd "$work"
  check 1 "p/more/bad.txt: $refused" "$solve_many" --program "$program" p
  for f in p/*.txt p/more/*.txt; do
    [ "$f" = p/more/bad.txt ] && continue
    "$program" < "$f" 2>/dev/null | cmp -s - "${f%.txt}.result" || fail "$f: its result is not the program's"
  done
  [ -e p/more/bad.result ] && fail "the refused problem has a result"
  [ -e p/left-alone.result ] && fail "a file that is not *.txt was solved"
  (( $(wc -l < err) == 1 )) || fail "more than the refused problem was named: $(cat err)"
  check 1 "solve-many: no such file or directory: nowhere" "$solve_many" --program "$program" p/worked.txt nowhere
  cmp -s p/worked.result "$source_dir/tests/cases/worked.out" || fail "a file named alone is not solved"

  # The options after -- go to the program.
  mkdir -p options
  cp "$source_dir/tests/cases/negative_cost_misses_cheaper.in" options/negative.txt
  check 0 '' "$solve_many" --program "$program" options -- --cheapest
  cmp -s options/negative.result "$source_dir/tests/cases/negative_cost_misses_cheaper.cheapest" ||
    fail "-- --cheapest: not the cheapest assignment: $(cat options/negative.result)"
  check 0 '' "$solve_many" --program "$program" options -- --json
  [ "$(cat options/negative.result)" = '{"total": 10, "rows": [1, 2], "status": "found"}' ] ||
    fail "-- --json: not the JSON result: $(cat options/negative.result)"
  check 2 'solve-many: a program option must be one word, not "--cheapest --json"' \
    "$solve_many" --program "$program" options -- "--cheapest --json"
  # A folder with no problem in it is said, beside those solved.
  mkdir -p empty
  check 1 'solve-many: empty: no problem in it (no *.txt file under it)' "$solve_many" --program "$program" empty options
  [ -e options/negative.result ] || fail "the problems beside a folder with none are not solved"

  # Bad arguments: what was wrong, then the usage; status 2.
  check 2 'solve-many: --jobs needs a whole number of at least 1, not "0"' "$solve_many" --jobs 0 p
  check 2 'solve-many: unknown option "-j"' "$solve_many" -j 2 p
  check 2 'solve-many: --jobs needs a number' "$solve_many" --jobs
  check 2 'solve-many: no problems: name their files or directories' "$solve_many" --jobs 2
  sed -n 2p err | grep -q '^usage: tools/solve-many ' || fail "no usage after the message: $(cat err)"
  check 2 'solve-many: no program: build it (cmake --build build --target hozzarendeles) or give --program' \
    "$solve_many" --program "$work/nothing" p
  check 0 '' "$solve_many" --help
  head -n 1 out | grep -q '^Solves many problems' || fail "--help: $(head -n 1 out)"
  check 1 'solve-many: cannot write the help to standard output: No space left on device' \
    sh -c '"$1" --help > /dev/full' sh "$solve_many"
  ;;

parallel)
  parallel --version 2>/dev/null | head -n 1 | grep -q '^GNU parallel' ||
    { echo "SKIPPED: GNU parallel is not installed"; exit 77; }
  problems "$work/local"
  problems "$work/remote"
  problems "$work/listed"
  cd "$work"
  status=0
  "$solve_many" --program "$program" local 2> local.err || status=$?
  (( status == 1 )) || fail "the local run: status $status"
  echo : > logins
  for run in "remote --sshlogin :" "listed --sshloginfile logins"; do
    set -- $run
    status=0
    "$solve_many" "$2" "$3" --program "$program" "$1" 2> "$1.err" || status=$?
    (( status == 1 )) || fail "$run: status $status, not the local run's 1"
    diff -r local "$1" > /dev/null || fail "$run: the results are not the local run's: $(diff -r local "$1" || true)"
    # The same problem named, with the same message, and nothing else.
    diff <(sed 's|^local/||' local.err) <(sed "s|^$1/||" "$1.err") > /dev/null ||
      fail "$run: not the local run's messages: $(cat "$1.err")"
  done
  check 1 "remote/worked.txt: cannot run $work/nothing on this machine" \
    "$solve_many" --sshlogin : --program "$work/nothing" remote/worked.txt
  # With ":" alone and no --program, the checkout's build runs, as for the
  # run here: a checkout of the script and a build, and no hozzarendeles on
  # PATH.
  mkdir -p checkout/tools checkout/build
  cp "$solve_many" checkout/tools/
  cp "$program" checkout/build/hozzarendeles
  problems "$work/built"
  status=0
  PATH=$(dirname "$(command -v parallel)"):/usr/bin:/bin checkout/tools/solve-many --sshlogin : built 2> built.err ||
    status=$?
  (( status == 1 )) || fail "--sshlogin : with the checkout's build: status $status ($(cat built.err))"
  diff -r local built > /dev/null || fail "--sshlogin : with the checkout's build: not the local run's results"
  ;;

sent)
  parallel --version 2>/dev/null | head -n 1 | grep -q '^GNU parallel' ||
    { echo "SKIPPED: GNU parallel is not installed"; exit 77; }
  command -v rsync >/dev/null || { echo "SKIPPED: rsync, by which parallel sends files, is not installed"; exit 77; }
  # The other machine is this one under another home directory, where ssh
  # (parallel's, and rsync's through it) starts the command it is given,
  # with the SHELL that a login sets, which parallel's job runs under.
  # The program is there only, at the path relative to that home that
  # --program names: the problems can only be solved there, as sent.
  there=$work/there
  mkdir -p "$there/bin"
  cp "$program" "$there/bin/hozzarendeles"
  # The program there notes the folder each run starts in.
  printf '#!/bin/sh\npwd >> "%s/folders"\nexec "$HOME/bin/hozzarendeles" "$@"\n' "$work" > "$there/bin/noting"
  chmod +x "$there/bin/noting"
  stand_in_ssh "$there"
  problems "$work/local"
  problems "$work/sent"
  cd "$work"
  status=0
  "$solve_many" --program "$program" local 2> local.err || status=$?
  status=0
  "$solve_many" --sshlogin elsewhere --program bin/hozzarendeles sent 2> sent.err || status=$?
  (( status == 1 )) || fail "sent: status $status, not the local run's 1 ($(cat sent.err))"
  diff -r local sent > /dev/null || fail "sent: the results are not the local run's: $(diff -r local sent || true)"
  diff <(sed 's|^local/||' local.err) <(sed 's|^sent/||' sent.err) > /dev/null ||
    fail "sent: not the local run's messages: $(cat sent.err)"
  left=$(cd "$there" && find . -path ./bin -prune -o -mindepth 1 -print)
  [ -z "$left" ] || fail "sent: files left on the other machine: $left"
  # Each job in a folder of its own there, none another's: no job's
  # clean-up can remove what another is still sending or writing, however
  # the jobs interleave.  Named by absolute paths, with the program's
  # options.
  problems "$work/own"
  jobs=$(find "$work/own" -name '*.txt' | wc -l)
  status=0
  "$solve_many" --sshlogin elsewhere --program bin/noting "$work/own" -- --cheapest 2> own.err || status=$?
  (( status == 1 )) || fail "own folders: status $status ($(cat own.err))"
  (( $(sort -u folders | wc -l) == jobs )) ||
    fail "own folders: $jobs jobs ran in $(sort -u folders | wc -l) folders: $(sort folders | uniq -c)"
  grep -qvx "$there/.parallel/tmp/[^/]*" folders && fail "own folders: a job ran outside a folder of its own: $(cat folders)"
  cmp -s own/more/negative_cost_misses_cheaper.result "$source_dir/tests/cases/negative_cost_misses_cheaper.cheapest" ||
    fail "own folders: -- --cheapest did not reach the program there"
  grep -qxF "$work/own/more/bad.txt: $refused" own.err || fail "own folders: the refused problem not named as given: $(cat own.err)"
  left=$(cd "$there" && find . -path ./bin -prune -o -mindepth 1 -print)
  [ -z "$left" ] || fail "own folders: files left on the other machine: $left"
  check 1 "sent/worked.txt: cannot run nothing/hozzarendeles on elsewhere" \
    "$solve_many" --sshlogin elsewhere --program nothing/hozzarendeles sent/worked.txt
  # A login whose shell does not start: parallel's job never runs there,
  # and rsync, finding no result to bring back, says so first.
  status=0
  THERE_SHELL=/nowhere/sh "$solve_many" --sshlogin elsewhere --program bin/hozzarendeles sent/worked.txt \
    2> "$work/err" || status=$?
  (( status == 1 )) || fail "a job that never ran: status $status, not 1"
  want="sent/worked.txt: no result came back from the machine it was sent to"
  grep -qxF "$want" "$work/err" || fail "a job that never ran: not said as \"$want\": $(cat "$work/err")"
  ;;

sent-stress)
  runs=${4:-100} count=${5:-200}
  there=$work/there
  mkdir -p "$there/bin" "$work/p"
  cp "$program" "$there/bin/hozzarendeles"
  stand_in_ssh "$there"
  for (( i = 1; i <= count; ++i )); do cp "$source_dir/examples/dense6.txt" "$work/p/dense$i.txt"; done
  cd "$work"
  lost=0
  for (( run = 1; run <= runs; ++run )); do
    rm -f p/*.result
    "$solve_many" --sshlogin elsewhere --program bin/hozzarendeles p 2> err || true
    back=$(find p -name '*.result' -size +0 | wc -l)
    if (( back != count )) || [ -s err ]; then
      lost=$(( lost + count - back ))
      echo "run $run: $back of $count results came back: $(head -n 3 err)"
    fi
  done
  echo "sent-stress: $runs runs of $count problems: $lost results lost"
  (( lost == 0 )) || failed=1
  ;;

missing)
  # A PATH with what the scripts need before they look for their tools, and
  # an apt-get that notes being called.
  mkdir -p "$work/bin"
  for tool in bash dirname nproc; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
  printf '#!/bin/sh\ntouch "%s/apt-get-ran"\nexit 1\n' "$work" > "$work/bin/apt-get"
  chmod +x "$work/bin/apt-get"
  check 1 'bench/run: the traced part is timed by hyperfine, which is not installed: apt-get install hyperfine (bench/run result needs none)' \
    env PATH="$work/bin" bash "$source_dir/bench/run" traced
  for campaign in campaign campaign-fa; do
    check 1 "tests/fuzz/$campaign: AFL++ (afl-fuzz and afl-clang-fast++) is not installed: apt-get install afl++" \
      env PATH="$work/bin" bash "$source_dir/tests/fuzz/$campaign" 1 1
  done
  [ -e "$work/apt-get-ran" ] && fail "a script ran apt-get"
  ;;

*)
  echo "tests/tools.sh: unknown mode $mode" >&2
  exit 2
  ;;
esac
(( failed == 0 )) && echo "tools: $mode: every check holds"
exit "$failed"
