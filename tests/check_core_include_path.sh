#!/bin/sh
# The core's include path finds the core's headers and no terminal header, in
# either include form: a core file that includes one does not compile.
compiler=$1
shift
flags=
for dir in "$@"; do flags="$flags -I$dir"; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/core"
compiles() {
  echo "$1" >"$work/core/planted.cpp"
  # shellcheck disable=SC2086
  "$compiler" -std=c++20 -fsyntax-only $flags "$work/core/planted.cpp" 2>/dev/null
}
compiles '#include "core/base/number.hpp"' || { echo "the core's include path finds no core header: $*"; exit 1; }
for include in '#include "terminal/sequences.hpp"' '#include <terminal/sequences.hpp>'; do
  if compiles "$include"; then echo "the core's include path finds $include: $*"; exit 1; fi
done
