#!/bin/sh
# The call check fails on a loop of calls between two files, through a third,
# and passes once the loop is broken: a build tree of three planted objects.
check=$1
compiler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
objects=$work/core/CMakeFiles/planted.dir/text
mkdir -p "$objects"
cat >"$work/a.cpp" <<'SOURCE'
int b(int);
int a(int n) { return n > 0 ? b(n - 1) : 0; }
SOURCE
cat >"$work/b.cpp" <<'SOURCE'
int c(int);
int b(int n) { return c(n) + 1; }
SOURCE
cat >"$work/c_loop.cpp" <<'SOURCE'
int a(int);
int c(int n) { return a(n); }
SOURCE
cat >"$work/c_end.cpp" <<'SOURCE'
int c(int n) { return n; }
SOURCE
for f in a b; do "$compiler" -c "$work/$f.cpp" -o "$objects/$f.cpp.o" || exit 1; done

"$compiler" -c "$work/c_loop.cpp" -o "$objects/c.cpp.o" || exit 1
if out=$(bash "$check" "$work" 2>&1); then
  echo "the loop a -> b -> c -> a passed:"; echo "$out"; exit 1
fi
echo "$out" | grep 'call each other' | grep 'core/text/a ' | grep 'core/text/b ' | grep -q 'core/text/c ' ||
  { echo "the loop was not named:"; echo "$out"; exit 1; }

"$compiler" -c "$work/c_end.cpp" -o "$objects/c.cpp.o" || exit 1
bash "$check" "$work" || { echo "a -> b -> c failed as a loop"; exit 1; }
