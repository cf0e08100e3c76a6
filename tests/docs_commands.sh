#!/usr/bin/env bash
# Runs the commands of the README and of the manual pages as a new user
# pastes them, so that they cannot drift from what the programs do.
#
#   tests/docs_commands.sh SOURCE_DIR
#
# In a fresh copy of the checkout (its tracked files), every ```sh block of
# README.md runs in order, each as one bash script that stops at the first
# command that fails (as for a user, a pipeline's status is its last's):
# first the set-up command that builds the program, then the tour.  The test
# command is left out (it is what runs this).  Then every "$ " line of the
# manual pages' EXAMPLES, with the programs just built on PATH, as the pages
# say.  Last, the copy must be as git left it, but for what it ignores: the
# commands write nothing else in the checkout.  Exit status 0 when every
# command succeeded and left it so, 1 with the failing block or the files
# left shown otherwise.
set -euo pipefail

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

# Runs one block of commands in the copy; on failure shows it and its output.
run_block() {
  local where=$1 block=$2
  printf '== %s\n%s\n' "$where" "$block"
  if ! (cd "$copy" && PATH="$copy/build:$PATH" bash -e -c "$block") > "$work/out" 2>&1; then
    cat "$work/out"
    echo "FAILED: the commands of $where above" >&2
    exit 1
  fi
  tail -n 5 "$work/out"
}

# The ```sh blocks of a Markdown file, each ended by a NUL.
sh_blocks() {
  awk '/^```sh$/ {inside = 1; block = ""; next}
       /^```$/ && inside {inside = 0; printf "%s%c", block, 0; next}
       inside {block = block $0 "\n"}' "$1"
}

count=0
while IFS= read -r -d '' block; do
  count=$((count + 1))
  [ "${block%$'\n'}" = "$test_command" ] && continue
  run_block "README.md, block $count" "$block"
done < <(sh_blocks "$source_dir/README.md")
(( count >= 2 )) || { echo "FAILED: README.md has no commands" >&2; exit 1; }

# The "$ " lines of a manual page's EXAMPLES section, with the roff escapes
# the pages use undone.
man_commands() {
  awk '/^\.SH/ {examples = ($0 ~ /EXAMPLE/); next}
       examples && /^\$ / {print substr($0, 3)}' "$1" |
    sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' -e 's/\\(dq/"/g'
}

for page in "$source_dir"/man/*.1; do
  n=0
  while IFS= read -r command; do
    n=$((n + 1))
    run_block "$(basename "$page"), example $n" "$command"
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
