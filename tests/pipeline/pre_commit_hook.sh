#!/usr/bin/env bash
# The repository's pre-commit hook (.pre-commit-hooks.yaml), tried as a user of it would with
# `pre-commit try-repo`, offline: a repository with a sound project passes, one with a project
# that has errors fails and shows kerno-lum's findings.
# Usage: pre_commit_hook.sh KERNO_LUM SOURCE_DIR WORK_DIR; exits 77 (skipped) without pre-commit.
set -u
kerno_lum=$1 source=$2 work=$3
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
command -v pre-commit >/dev/null || { echo "pre-commit is not installed: skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work/bin" || exit 1
# Only these repositories' settings count; kerno-lum of this build is the one on PATH.
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.com
export GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.com
export PRE_COMMIT_HOME="$work/cache" PATH="$work/bin:$PATH"
ln -s "$kerno_lum" "$work/bin/kerno-lum"

# The hook's repository: the hooks file as committed here.
mkdir "$work/hooks" && cp "$source/.pre-commit-hooks.yaml" "$work/hooks/" || exit 1
git -C "$work/hooks" init -q && git -C "$work/hooks" add -A && git -C "$work/hooks" commit -qm hooks || exit 1

# try_repo NAME SETUP: a repository whose files SETUP makes; prints pre-commit's output, returns its status.
try_repo() {
  local repo=$work/$1
  mkdir -p "$repo" && cd "$repo" && git init -q && eval "$2" && git add -A && git commit -qm project || return 99
  pre-commit try-repo "$work/hooks" kerno-lum-check --all-files >"$work/$1.log" 2>&1
}

# A project whose main program is there (relative sources are found from the repository's top).
try_repo sound 'mkdir game && cp "$source/examples/minimal.lum" game/game.lum &&
  mkdir -p lum-quill/source && echo "PRINT 1" >lum-quill/source/hello.bas && echo notes >README.txt'
status=$?
[ $status -eq 0 ] || fail "a sound project: status $status, $(cat "$work/sound.log")"
grep -q 'kerno-lum check.*Passed' "$work/sound.log" || fail "a sound project: the hook did not pass: $(cat "$work/sound.log")"

# A project that names missing files, and one cut short: both are errors.
try_repo broken 'cp "$source/examples/revision1.lum" old.lum && head -c 700 "$source/examples/full.lum" >cut.lum &&
  mkdir -p lum-quill/source && echo "PRINT 1" >lum-quill/source/hello.bas'
status=$?
[ $status -eq 1 ] || fail "a broken project: status $status (not 1), $(cat "$work/broken.log")"
for finding in 'kerno-lum check.*Failed' 'old.lum: error: resources\[1\]: file not found: lum-quill/data/tiles.png' \
  'cut.lum: error:'; do
  grep -q "$finding" "$work/broken.log" || fail "a broken project: no '$finding' in: $(cat "$work/broken.log")"
done

[ $failures -eq 0 ] && echo "pre-commit hook: all checks passed"
[ $failures -eq 0 ]
