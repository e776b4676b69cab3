#!/usr/bin/env bash
# The design note names every source file of the layers and the programs,
# and the testing note every test file: a file nobody can find is not added.
# The design note writes the core's levels as the layer check holds them, and
# CONTRIBUTING.md names only files that exist and commands that can be run.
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

order=$(bash .ci/check-layers --order)
if ! grep -qxF "    $order" docs/design.md; then
  echo "docs/design.md does not write the core's levels as .ci/check-layers holds them: $order" >&2
  missing=1
fi

# Paths: in backquotes, in links and in the indented commands, without quotes
# or a trailing stop; globs left out. Commands: the first word of each step.
code=$(sed -n 's/^    //p' CONTRIBUTING.md)
for path in $( (grep -oE '`[^`]+`' CONTRIBUTING.md | tr -d '`'; grep -oE '\]\([^)#]+' CONTRIBUTING.md | cut -c3-; echo "$code") |
  tr -s ' \t' '\n' | tr -d '"'"'"'(),;:' | grep -E '^[A-Za-z0-9_.-]*(/[A-Za-z0-9_.-]+)+/?$|^[A-Za-z0-9_-]*\.(md|sh|py|txt|cpp|hpp|clang-format)$' | sort -u); do
  [[ -e $path ]] || { echo "CONTRIBUTING.md names $path, which does not exist" >&2; missing=1; }
done
while read -r -a words; do
  for ((i = 0; i < ${#words[@]}; ++i)); do
    word=${words[i]}
    if ((i == 0)) || [[ ${words[i - 1]} == '|' || ${words[i - 1]} == '&&' ]]; then
      [[ $word == xargs ]] && { while [[ ${words[i + 1]} == -* ]]; do ((++i)); done; word=${words[i + 1]}; ((++i)); }
      command -v "$word" >/dev/null || { echo "CONTRIBUTING.md runs $word, which is not installed" >&2; missing=1; }
    fi
  done
done <<<"$code"
exit $missing
