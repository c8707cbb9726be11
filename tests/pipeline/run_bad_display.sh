#!/usr/bin/env bash
# scripts/run with a display that cannot be opened (a display number with no X server) must
# say so and exit 1, without starting Wine.
# Usage: run_bad_display.sh SOURCE_DIR
set -u
source=$1
for n in $(seq 55 99); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
done
out=$(DISPLAY=":$n" "$source/scripts/run" 2>&1)
status=$?
if [ $status -ne 1 ] || ! grep -q "cannot open the display :$n" <<<"$out" || grep -q Starting <<<"$out"; then
  echo "FAILED: scripts/run with DISPLAY=:$n: status $status, output:"
  echo "$out"
  exit 1
fi
echo "scripts/run with DISPLAY=:$n: $out (status 1)"
