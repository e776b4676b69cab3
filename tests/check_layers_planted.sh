#!/usr/bin/env bash
# The layer check passes on a copy of the tree and fails on each fault planted
# in it, naming the file: an include against the layers in either form, a core
# folder including one of a higher level (no cycle), a core folder in no level.
# System headers in angle brackets stay out of it.
set -euo pipefail
check=$1
tree=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tests"
cp -r "$tree"/{core,terminal,run,tanglenote,tangleword,fuzz} "$work"
cp -r "$tree/tests/oracles" "$work/tests"
bash "$check" "$work" >/dev/null || { echo "the copy of the tree failed unplanted"; exit 1; }

# Appends a line to a file of the copy, runs the check, takes the line back.
planted() {
  local file=$work/$1
  cp "$file" "$work/kept"
  echo "$2" >>"$file"
  local status=0
  out=$(bash "$check" "$work" 2>&1) || status=$?
  mv "$work/kept" "$file"
  return $status
}

failed=0
while IFS='|' read -r file line expected; do
  if planted "$file" "$line"; then
    echo "passed with $line planted in $file:"; echo "$out"; failed=1
  elif ! grep -F "$file" <<<"$out" | grep -qF "$expected"; then
    echo "$line planted in $file, not named as $expected:"; echo "$out"; failed=1
  fi
done <<'PLANTS'
core/base/number.cpp|#include "terminal/sequences.hpp"|against the layers
core/base/number.cpp|#include <terminal/sequences.hpp>|against the layers
terminal/screen.cpp|  #  include <run/session.hpp>|against the layers
tanglenote/encoder.cpp|#include <tangleword/program.hpp>|against the layers
core/io/descriptors.cpp|#include "../../terminal/sequences.hpp"|not written from the project root
core/print/spooler.cpp|#include "core/game/play_clock.hpp"|against the core's levels
core/print/spooler.cpp|#include <core/game/play_clock.hpp>|against the core's levels
core/code/tables.cpp|#include "core/english/english_model.hpp"|against the core's levels
PLANTS

for header in '#include <vector>' '#include <sys/types.h>'; do
  planted core/base/number.cpp "$header" || { echo "failed on $header:"; echo "$out"; failed=1; }
done

mkdir "$work/core/unplaced"
if out=$(bash "$check" "$work" 2>&1) || ! grep -q 'core/unplaced is in no level' <<<"$out"; then
  echo "a core folder in no level was not named:"; echo "$out"; failed=1
fi
exit $failed
