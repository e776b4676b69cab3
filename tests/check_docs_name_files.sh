#!/usr/bin/env bash
# The design note names every source file of the layers and the programs,
# and the testing note every test file: a file nobody can find is not added.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
missing=0
# A file is named by its own name, or by its stem as "stem.*".
check() {
  local doc=$1; shift
  for file in "$@"; do
    local name stem
    name=$(basename "$file")
    stem=${name%.*}
    if ! grep -qE "(^|[^a-z_])(${name//./\\.}|${stem}\\.\\*)" "$doc"; then
      echo "$doc does not name $file" >&2
      missing=1
    fi
  done
}
check docs/design.md $(find core terminal run tanglenote tangleword -name '*.?pp' ! -name main.cpp | sort)
check docs/testing.md $(find tests -type f ! -name CMakeLists.txt | sort)
exit $missing
