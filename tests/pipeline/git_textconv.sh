#!/usr/bin/env bash
# The README's recipe for readable project changes in git, tried in a real repository:
# a .gitattributes line and "git config diff.lum.textconv 'kerno-lum show'".
# Usage: git_textconv.sh KERNO_LUM EXAMPLES_FOLDER WORK_DIR
set -u
kerno_lum=$1 examples=$2 work=$3
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

rm -rf "$work" && mkdir -p "$work/repo" && cd "$work/repo" || exit 1
# Only this repository's settings count: no user or system configuration.
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.com
export GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.com GIT_PAGER=cat
git init -q . || exit 1

# The recipe, as the README gives it (with this build's kerno-lum).
echo '*.lum diff=lum' >>.gitattributes
git config diff.lum.textconv "'$kerno_lum' show"

mkdir "app folder"
cp "$examples/minimal.lum" "app folder/game.lum"
git add -A && git commit -qm one || exit 1
cp "$examples/revision1.lum" "app folder/game.lum"

# Working tree against the index, then two commits: the changed fields as show prints them.
expected='-revision: 3
-app_name: Hello
+revision: 1
+app_name: Old Timer
-resources: 0
+resources: 2
+resources[1]: SD lum-quill/data/tiles.png
+resources[2]: -- lum-quill/source/lib.bas'
got=$(git diff | grep '^[-+][a-z]' | grep -v '^--- \|^+++ ')
[ "$got" = "$expected" ] || fail "git diff of the working tree:
$got"
git commit -qam two || exit 1
got=$(git log -p -1 | grep '^[-+][a-z]' | grep -v '^--- \|^+++ ')
[ "$got" = "$expected" ] || fail "git log -p:
$got"
# Without the recipe git sees only binary files.
git diff --no-textconv HEAD~1 HEAD | grep -q '^Binary files' || fail "without textconv: not binary"

if [ $failures -eq 0 ]; then echo "git textconv recipe: ok"; fi
[ $failures -eq 0 ]
