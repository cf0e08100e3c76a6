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
#                                                  77 without parallel
#   tests/tools.sh install SOURCE_DIR BUILD_DIR    the build installed into a prefix of its
#                                                  own, and uninstalled as docs/usage.md says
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

# Names as a file system allows them: spaces, quotes, the shell's own
# characters, a TAB, a newline, a leading dash, UTF-8 and a byte that is no
# UTF-8.
odd_names=("a space.txt" "quote'single.txt" 'quote"double.txt' 'dollar$HOME.txt' 'star*.txt' 'amp&semi;.txt'
           'paren(.txt' 'back`tick`.txt' 'back\slash.txt' $'tab\there.txt' $'new\nline.txt' '-dash.txt'
           'sárga €.txt' $'latin\xe1.txt')

# Problems in DIR: the examples, one that the program refuses in a folder
# below, one beside them that is not a problem file (.in), and the worked
# example under each odd name.
problems() {
  mkdir -p "$1/more" "$1/odd"
  cp "$source_dir"/examples/*.txt "$1/"
  cp "$source_dir"/tests/cases/{tie_keeps_first,negative_cost_misses_cheaper}.in "$1/more/"
  for f in "$1"/more/*.in; do mv "$f" "${f%.in}.txt"; done
  printf '2 2\n2 1 5 25 3\n1 1 4\n' > "$1/more/bad.txt"
  printf '1 1\n1 1 5\n' > "$1/left-alone.in"
  for name in "${odd_names[@]}"; do cp "$source_dir/examples/worked.txt" "$1/odd/$name"; done
}
# Every odd name's result in DIR is the worked example's.
odd_results() {
  local name
  for name in "${odd_names[@]}"; do
    cmp -s "$1/odd/${name%.txt}.result" "$source_dir/tests/cases/worked.out" || fail "$2: no result for \"$name\""
  done
}
refused="hozzarendeles: line 2, row 1, pair 2: expected a column number (0 to 20), found 25"

# A stand-in ssh for GNU parallel: it runs the command in the folder $1, as
# a login there would, with that folder as HOME, $1/tmp as TMPDIR and the
# shell a real sshd sets (THERE_SHELL, to try one that does not start); it
# counts its connections, a line each in $work/connections.
stand_in_ssh() {
  mkdir -p "$1/tmp"
  cat > "$work/ssh" <<'END'
#!/bin/sh
echo x >> "$CONNECTIONS"
while [ $# -gt 0 ]; do
  case $1 in
    -[bcDEeFIiJLlmOopQRSWw]) shift 2 ;;
    -*) shift ;;
    *) break ;;
  esac
done
shift
[ "${1:-}" != -- ] || shift
cd "$THERE" && HOME=$THERE TMPDIR=$THERE/tmp SHELL=${THERE_SHELL-/bin/sh} exec sh -c "$*"
END
  chmod +x "$work/ssh"
  export PARALLEL_SSH=$work/ssh THERE=$1 CONNECTIONS=$work/connections
}

# Waits, for a minute at most, until FILE exists.
wait_for() {
  local i
  for (( i = 0; i < 600; ++i )); do [ -e "$1" ] && return 0; sleep 0.1; done
  fail "waited a minute for $1"
  return 1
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
  odd_results p "here"
  [ -e p/more/bad.result ] && fail "the refused problem has a result"
  [ -e p/left-alone.result ] && fail "a file that is not *.txt was solved"
  (( $(wc -l < err) == 1 )) || fail "more than the refused problem was named: $(cat err)"
  [ -z "$(find p -name '.*')" ] || fail "files left beside the results: $(find p -name '.*')"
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
  # Nothing but the program's options after --: a file there is refused,
  # not taken for an option nor left out; one whose name begins with - is
  # named ./NAME, before --.
  not_an_option='after -- is not an option of the program (-q, --no-trace, --cheapest, --json); a file is named before --, as ./NAME where it begins with -'
  check 2 "solve-many: \"--cheapest --json\" $not_an_option" "$solve_many" --program "$program" options -- "--cheapest --json"
  check 2 "solve-many: \"p\" $not_an_option" "$solve_many" --program "$program" options -- --json p
  cp options/negative.txt ./-dash.txt
  check 2 "solve-many: \"-dash.txt\" $not_an_option" "$solve_many" --program "$program" -- -dash.txt
  check 2 'solve-many: "-dash.txt" after the problems: options come first (a file whose name begins with - is named ./-dash.txt)' \
    "$solve_many" --program "$program" options -dash.txt
  check 0 '' "$solve_many" --program "$program" ./-dash.txt -- --cheapest
  cmp -s ./-dash.result "$source_dir/tests/cases/negative_cost_misses_cheaper.cheapest" ||
    fail "./-dash.txt: not solved as named"
  # Each option it lets through, the program takes.
  for option in $(sed 's/.*(\(.*\)).*/\1/; s/,//g' <<< "$not_an_option"); do
    check 0 '' "$solve_many" --program "$program" options -- "$option"
  done

  # A result is renamed into place once whole: a NAME.result that is a
  # link is replaced, never written through (a refused problem's removed).
  mkdir -p links
  cp options/negative.txt links/good.txt
  printf '2 2\n2 1 5 25 3\n1 1 4\n' > links/bad.txt
  echo keep > outside
  ln -s ../outside links/good.result
  ln -s ../outside links/bad.result
  check 1 "links/bad.txt: $refused" "$solve_many" --program "$program" links
  [ "$(cat outside)" = keep ] || fail "a result written through a link: $(cat outside)"
  [ -L links/good.result ] && fail "a result's link kept"
  "$program" -q < links/good.txt | cmp -s - links/good.result || fail "a linked result not replaced by the result"
  [ -e links/bad.result ] || [ -L links/bad.result ] && fail "a refused problem's linked result kept"

  # Stopped by a signal, or its job killed: no result empty or half
  # written, nothing left beside them, and each problem not solved named.
  # The program here writes the first line of its result, says that it
  # runs (its pid, its shell's), and waits for "go" to write the rest.
  printf '#!/bin/sh\necho 7\necho "$$ $PPID" > "%s/running"\nwhile ! [ -e "%s/go" ]; do sleep 0.05; done\nexec "%s" "$@"\n' \
    "$work" "$work" "$program" > slow
  chmod +x slow
  mkdir -p slowly
  for i in 1 2 3; do cp "$source_dir/examples/worked.txt" "slowly/$i.txt"; done
  for how in TERM KILL; do
    rm -f running go
    status=0
    "$solve_many" --jobs 1 --program "$work/slow" slowly > out 2> err &
    wait_for running
    read -r slow shell < running
    if [ "$how" = TERM ]; then kill -TERM "$!"; else kill -KILL "$shell"; fi
    wait "$!" || status=$?
    touch go
    if [ "$how" = TERM ]; then
      (( status == 143 )) || fail "stopped by SIGTERM: status $status, not 143"
      grep -qxF 'solve-many: stopped by SIGTERM: the problems not solved yet have no result' err ||
        fail "stopped by SIGTERM: not said: $(cat err)"
    else
      (( status == 1 )) || fail "its job killed: status $status, not 1"
      for i in 1 2 3; do
        grep -qxF "slowly/$i.txt: not solved: the job that had it ended before it" err ||
          fail "its job killed: slowly/$i.txt not named: $(cat err)"
      done
    fi
    left=$(cd slowly && find . -mindepth 1 ! -name '*.txt')
    [ -z "$left" ] || fail "SIG$how: left beside the problems: $left"
  done
  # A folder with no problem in it is said, beside those solved.
  mkdir -p empty
  check 1 'solve-many: empty: no problem in it (no *.txt file under it)' "$solve_many" --program "$program" empty options
  [ -e options/negative.result ] || fail "the problems beside a folder with none are not solved"

  # Bad arguments: what was wrong, then the usage; status 2.
  check 2 'solve-many: --jobs needs a whole number of at least 1, not "0"' "$solve_many" --jobs 0 p
  check 2 'solve-many: unknown option "-j"' "$solve_many" -j 2 p
  check 2 'solve-many: --jobs needs a number' "$solve_many" --jobs
  check 2 'solve-many: no problems: name their files or directories' "$solve_many" --jobs 2
  sed -n 2p err | grep -q '^usage: solve-many ' || fail "no usage after the message: $(cat err)"
  check 2 'solve-many: no program: build it (cmake --build build --target hozzarendeles) or give --program' \
    "$solve_many" --program "$work/nothing" p
  check 0 '' "$solve_many" --help
  head -n 1 out | grep -q '^Solves many problems' || fail "--help: $(head -n 1 out)"
  check 1 'solve-many: cannot write the help to standard output: No space left on device' \
    sh -c '"$1" --help > /dev/full' sh "$solve_many"
  check 0 '' "$solve_many" --version
  version=$(sed -n 's/^project(hozzarendeles VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
  [ "$(cat out)" = "solve-many $version" ] || fail "--version: $(cat out)"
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
  # The other machine is this one under another home directory, where ssh
  # (parallel's) starts the command it is given, with the SHELL that a
  # login sets, which parallel's job runs under.  The program is there
  # only, at the path relative to that home that --program names: the
  # problems can only be solved there, as sent.
  there=$work/there
  mkdir -p "$there/bin"
  cp "$program" "$there/bin/hozzarendeles"
  # The program there notes the folder its problem is read from, and kills
  # its job's shell for a problem of cost 999.
  cat > "$there/bin/noting" <<END
#!/bin/sh
dirname "\$(readlink /proc/\$\$/fd/0)" >> "$work/folders"
if grep -q ' 999\$' /proc/\$\$/fd/0; then kill -KILL \$PPID; exit 1; fi
exec "\$HOME/bin/hozzarendeles" "\$@"
END
  chmod +x "$there/bin/noting"
  stand_in_ssh "$there"
  problems "$work/local"
  problems "$work/sent"
  cd "$work"
  status=0
  "$solve_many" --program "$program" local 2> local.err || status=$?
  # Every name sent and back, in one ssh connection a problem (with the
  # jobs given, parallel asks the machine nothing more).
  status=0
  : > connections
  "$solve_many" --sshlogin elsewhere --jobs 3 --program bin/hozzarendeles sent 2> sent.err || status=$?
  (( status == 1 )) || fail "sent: status $status, not the local run's 1 ($(cat sent.err))"
  diff -r local sent > /dev/null || fail "sent: the results are not the local run's: $(diff -r local sent || true)"
  odd_results sent "sent"
  diff <(sed 's|^local/||' local.err) <(sed 's|^sent/||' sent.err) > /dev/null ||
    fail "sent: not the local run's messages: $(cat sent.err)"
  jobs=$(find sent -name '*.txt' -printf x | wc -c)
  (( $(wc -l < connections) == jobs )) || fail "sent: $jobs problems took $(wc -l < connections) ssh connections"
  left=$(cd "$there" && find . -path ./bin -prune -o -path ./tmp -o -mindepth 1 -print)
  [ -z "$left" ] || fail "sent: files left on the other machine: $left"
  # Each job in a folder of its own there, none another's, and none left.
  # Named by absolute paths, with the program's options; a link in place
  # of a result replaced, not written through.
  problems "$work/own"
  echo keep > outside
  ln -s ../../outside own/odd/a\ space.result
  status=0
  "$solve_many" --sshlogin elsewhere --program bin/noting "$work/own" -- --cheapest 2> own.err || status=$?
  (( status == 1 )) || fail "own folders: status $status ($(cat own.err))"
  (( $(sort -u folders | wc -l) == jobs )) ||
    fail "own folders: $jobs jobs ran in $(sort -u folders | wc -l) folders: $(sort folders | uniq -c)"
  grep -qvx "$there/tmp/[^/]*" folders && fail "own folders: a job ran outside a folder of its own: $(cat folders)"
  cmp -s own/more/negative_cost_misses_cheaper.result "$source_dir/tests/cases/negative_cost_misses_cheaper.cheapest" ||
    fail "own folders: -- --cheapest did not reach the program there"
  grep -qxF "$work/own/more/bad.txt: $refused" own.err || fail "own folders: the refused problem not named as given: $(cat own.err)"
  [ "$(cat outside)" = keep ] || fail "own folders: a result written through a link: $(cat outside)"
  odd_results own "own folders"
  left=$(cd "$there" && find . -path ./bin -prune -o -mindepth 1 -print)
  [ "$left" = ./tmp ] || fail "own folders: files left on the other machine: $left"
  # Another machine and this one at once, the program at the same path on
  # both.
  problems "$work/both"
  status=0
  "$solve_many" --sshlogin elsewhere,: --program "$there/bin/hozzarendeles" both 2> both.err || status=$?
  (( status == 1 )) || fail "elsewhere and here: status $status, not 1 ($(cat both.err))"
  diff -r local both > /dev/null || fail "elsewhere and here: the results are not the local run's: $(diff -r local both || true)"
  check 1 "sent/worked.txt: cannot run nothing/hozzarendeles on elsewhere" \
    "$solve_many" --sshlogin elsewhere --program nothing/hozzarendeles sent/worked.txt
  # A job's shell killed there, and a login whose shell does not start:
  # each problem whose result did not come back is named.
  mkdir -p killed
  for i in 1 2 3; do cp "$source_dir/examples/worked.txt" "killed/$i.txt"; done
  printf '1 1\n1 1 999\n' > killed/2.txt
  status=0
  "$solve_many" --sshlogin elsewhere --program bin/noting killed 2> err || status=$?
  (( status == 1 )) || fail "a job killed: status $status, not 1"
  grep -qxF "killed/2.txt: no result came back from the machine it was sent to" err || fail "a job killed: not named: $(cat err)"
  [ -e killed/2.result ] && fail "a job killed: it has a result"
  cmp -s killed/3.result "$source_dir/tests/cases/worked.out" || fail "a job killed: the one after it not solved"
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

install)
  build=$(cd "$3" && pwd)
  for built in hozzarendeles hozzarendeles-fa; do
    [ -x "$build/$built" ] || { echo "SKIPPED: $built is not built (cmake --build $build)"; exit 77; }
  done
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" > "$work/out" 2>&1 || { cat "$work/out"; fail "cmake --install failed"; }
  # Every file installed is in the manifest, which uninstalling reads.
  diff <(sort "$build/install_manifest.txt") <(find "$prefix" -type f | sort) > "$work/diff" ||
    fail "install_manifest.txt is not what was installed (< the manifest, > the files): $(cat "$work/diff")"
  # Each command with its manual page, its version, and a help that names
  # only what is installed.
  version=$(sed -n 's/^project(hozzarendeles VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
  for command in "$prefix"/bin/*; do
    name=${command##*/}
    [ -f "$prefix/share/man/man1/$name.1" ] || fail "$name: no manual page"
    [ "$("$command" --version)" = "$name $version" ] || fail "$name --version: $("$command" --version)"
    "$command" --help > "$work/help" || fail "$name --help: status $?"
    grep -E 'docs/|tools/|examples/|\.md\b' "$work/help" && fail "$name --help names files that are not installed"
    for page in $(grep -oE 'hozzarendeles[a-z-]*\([0-9]\)' "$work/help" | sort -u); do
      [ -f "$prefix/share/man/man1/${page%(*}.1" ] || fail "$name --help names $page, which is not installed"
    done
  done
  # The uninstall line of docs/usage.md, run where build/ is this build.
  line=$(grep -m1 '^xargs .*install_manifest.txt' "$source_dir/docs/usage.md") ||
    fail "docs/usage.md has no uninstall line"
  mkdir -p "$work/top" && ln -s "$build" "$work/top/build"
  (cd "$work/top" && bash -e -c "$line") || fail "the uninstall line failed: $line"
  left=$(find "$prefix" -type f)
  [ -z "$left" ] || fail "left after the uninstall line: $left"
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
