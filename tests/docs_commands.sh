#!/usr/bin/env bash
# Runs the commands of the README, of docs/usage.md and of the manual pages
# as a new user pastes them, so that they cannot drift from what the
# programs do.
#
#   tests/docs_commands.sh SOURCE_DIR
#   tests/docs_commands.sh --python SOURCE_DIR BUILD_DIR
#
# In a fresh copy of the checkout (its tracked files), every ```sh block of
# README.md runs in order, each as one bash script that stops at the first
# command that fails (as for a user, a pipeline's status is its last's):
# first the set-up command that builds the program, then the tour.  The test
# command is left out (it is what runs this).  Where a plain ``` block follows
# a ```sh block with nothing but blank lines between, it is what the block
# prints: the last lines of its output (standard output and error together)
# must be exactly those.  Then every ```sh block of docs/usage.md, after
# the README's (which built what they use), with the copy's build first on
# PATH and a HOME of their own (where its install block installs); what a
# block prints is shown whole there, but for trailing blanks, or marked as
# cut: a plain block whose first line is "..." shows the last lines of the
# output, one whose last line is "..." its first.  Then, the build
# installed into a prefix of its own (cmake --install), every "$ " line of
# the installed manual pages' EXAMPLES, in a folder outside the checkout
# with the installed programs on PATH, as a user of the installed programs
# runs them; the lines after it, up to the next command, are its whole
# output, but for trailing blanks, which a manual page does not show.
# Last, the copy must be as git left it,
# but for what it ignores: the commands write nothing else in the checkout.
# Exit status 0 when every command succeeded, printed what its doc shows and
# left the checkout so, 1 with the failing block, the difference or the
# files left shown otherwise.
#
# With --python, the ```python blocks of docs/usage.md instead, each run by
# python3 with BUILD_DIR first on PATH and held to what it prints, as the
# sh blocks are; 77 (skipped) without python3.
set -euo pipefail

python=0
if [ "$1" = --python ]; then python=1; shift; fi
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/checkout

# The checkout as a fresh clone would have it: the tracked files only.
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z | xargs -0 cp --parents -t "$copy")
else
  (cd "$source_dir" && tar --exclude='./build*' --exclude='node_modules' -cf - .) | (cd "$copy" && tar -xf -)
fi

# As git sees it, to tell at the end what the commands left.
git -C "$copy" init -q && git -C "$copy" add -A

test_command=$(grep -m1 -E '^cmake .*ctest ' "$source_dir/README.md")

# Runs one block of commands in the copy (with RUN_WITH, python3 for a
# Python block); on failure shows it and its output.  With EXPECTED (what
# the doc shows the block printing), the output must end with exactly it,
# or with HOW "whole", be it but for trailing blanks, and with HOW "marked"
# be it as "whole" is, or its end or start where it is marked as cut.
run_block() {
  local where=$1 block=$2 expected=${3-} how=${4-tail} got want
  printf '== %s\n%s\n' "$where" "$block"
  if ! (cd "$run_dir" && HOME=${run_home:-$HOME} PATH="$run_path:$PATH" ${run_with:-bash -e -c} "$block") > "$work/out" 2>&1; then
    cat "$work/out"
    echo "FAILED: the commands of $where above" >&2
    exit 1
  fi
  tail -n 5 "$work/out"
  [ -n "$expected" ] || return 0
  if [ "$how" = marked ]; then
    how=whole
    if [ "${expected%%$'\n'*}" = ... ]; then how=end expected=${expected#*$'\n'}
    elif [[ $expected == *$'\n...\n' ]]; then how=start expected=${expected%...$'\n'}
    fi
  fi
  if [ "$how" = whole ]; then
    got=$(sed 's/[[:blank:]]*$//' "$work/out")
    want=$(printf '%s' "$expected" | sed 's/[[:blank:]]*$//')
  elif [ "$how" = start ]; then
    got=$(head -n "$(printf '%s' "$expected" | wc -l)" "$work/out" | sed 's/[[:blank:]]*$//')
    want=$(printf '%s' "$expected" | sed 's/[[:blank:]]*$//')
  elif [ "$how" = end ]; then
    got=$(tail -n "$(printf '%s' "$expected" | wc -l)" "$work/out" | sed 's/[[:blank:]]*$//')
    want=$(printf '%s' "$expected" | sed 's/[[:blank:]]*$//')
  else
    got=$(tail -n "$(printf '%s' "$expected" | wc -l)" "$work/out")
    want=$(printf '%s' "$expected")
  fi
  if [ "$got" != "$want" ]; then
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | sed 's/^/  /' || true
    echo "FAILED: the commands of $where above print otherwise than the doc shows (< the doc, > the output)" >&2
    exit 1
  fi
}

# The ```sh blocks of a Markdown file (or those of the language $2), each
# followed by what it prints where a plain ``` block comes right after it
# (else nothing), each ended by a NUL.
sh_blocks() {
  awk -v language="${2:-sh}" 'function emit(out) {printf "%s%c%s%c", block, 0, out, 0; state = 0}
       state == 1 && /^```$/ {state = 2; next}
       state == 1 {block = block $0 "\n"; next}
       state == 2 && /^$/ {next}
       state == 2 && /^```$/ {state = 3; out = ""; next}
       state == 2 {emit("")}
       state == 3 && /^```$/ {emit(out); next}
       state == 3 {out = out $0 "\n"; next}
       $0 == "```" language {state = 1; block = ""; next}
       END {if (state == 2) emit("")}' "$1"
}

if (( python == 1 )); then
  command -v python3 > /dev/null || { echo "SKIPPED: python3 is not installed"; exit 77; }
  run_dir=$work run_path=$(cd "$2" && pwd) run_with="python3 -c"
  count=0
  while IFS= read -r -d '' block && IFS= read -r -d '' expected; do
    count=$((count + 1))
    run_block "docs/usage.md, Python block $count" "$block" "$expected" marked
  done < <(sh_blocks "$source_dir/docs/usage.md" python)
  (( count > 0 )) || { echo "FAILED: docs/usage.md has no Python block" >&2; exit 1; }
  echo "every Python block of docs/usage.md ran and printed what it shows"
  exit 0
fi

count=0
run_dir=$copy run_path=$copy/build
while IFS= read -r -d '' block && IFS= read -r -d '' expected; do
  count=$((count + 1))
  [ "${block%$'\n'}" = "$test_command" ] && continue
  run_block "README.md, block $count" "$block" "$expected"
done < <(sh_blocks "$source_dir/README.md")
(( count >= 2 )) || { echo "FAILED: README.md has no commands" >&2; exit 1; }
count=0
run_home=$work/home
mkdir -p "$run_home"
while IFS= read -r -d '' block && IFS= read -r -d '' expected; do
  count=$((count + 1))
  run_block "docs/usage.md, block $count" "$block" "$expected" marked
done < <(sh_blocks "$source_dir/docs/usage.md")
(( count > 0 )) || { echo "FAILED: docs/usage.md has no commands" >&2; exit 1; }
run_home=

# The "$ " lines of a manual page's EXAMPLES section, each followed by the
# lines shown after it up to the next command or request (what it prints),
# each ended by a NUL, with the roff escapes the pages use undone.
man_commands() {
  awk 'function emit() {if (command != "") printf "%s%c%s%c", command, 0, out, 0; command = ""}
       /^\.SH/ {emit(); examples = ($0 ~ /EXAMPLE/); next}
       examples && /^\$ / {emit(); command = substr($0, 3); out = ""; next}
       examples && /^\./ {emit(); next}
       examples && command != "" {out = out $0 "\n"}
       END {emit()}' "$1" |
    sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' -e 's/\\(dq/"/g'
}

prefix=$work/prefix
echo "== installed into $prefix"
# The class too, where the build has it (its libraries were found), for
# its manual page's examples.
programs=(hozzarendeles hozzarendeles-fa)
grep -qx 'HOZZA_CLASS:INTERNAL=ON' "$copy/build/CMakeCache.txt" && programs+=(hozzarendeles-class)
cmake --build "$copy/build" -j 4 --target "${programs[@]}" > "$work/out" 2>&1 &&
  cmake --install "$copy/build" --prefix "$prefix" >> "$work/out" 2>&1 ||
  { cat "$work/out"; echo "FAILED: the build could not be installed" >&2; exit 1; }
for installed in "${programs[@]}" hozzarendeles-solve-many; do
  [ -x "$prefix/bin/$installed" ] || { echo "FAILED: $installed is not installed" >&2; exit 1; }
done
run_dir=$work/outside run_path=$prefix/bin
mkdir -p "$run_dir"
for page in "$prefix"/share/man/man1/*.1; do
  n=0
  while IFS= read -r -d '' command && IFS= read -r -d '' expected; do
    n=$((n + 1))
    run_block "$(basename "$page"), example $n" "$command" "$expected" whole
  done < <(man_commands "$page")
  (( n > 0 )) || { echo "FAILED: $(basename "$page") has no examples" >&2; exit 1; }
done
left=$(git -C "$copy" ls-files --others --exclude-standard && git -C "$copy" diff --name-only)
if [ -n "$left" ]; then
  printf '%s\n' "$left"
  echo "FAILED: the commands above left files in the checkout that git does not ignore" >&2
  exit 1
fi
echo "every command of the README and the manual pages ran, and left the checkout clean"
