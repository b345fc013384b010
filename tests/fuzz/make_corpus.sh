#!/bin/sh
# Seed corpus of the fuzzers: every golden script and every example, one
# file each. With "cli" as second argument each seed starts with a line of
# command-line options (fuzz_cli reads its first line as the arguments),
# taken in turn from a short list of small capacities.
# Usage: tests/fuzz/make_corpus.sh [corpus-dir] [cli]   (default: fuzz-corpus)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-fuzz-corpus}
mode=${2:-}
mkdir -p "$out"
set -- "" "--nterm 40" "--ntot=300 --nterm=60" "--nvar 12" "--ninl 20 --ninch 400" \
       "--nlab 2" "--nder 3" "-o - --nterm 30 --ntot 200 -" "--nvar=6 --nder=2 x"
n=0
for f in "$root"/tests/golden/*/zypin "$root"/examples/*/zypin; do
  name=$(basename "$(dirname "$f")")
  if [ "$mode" = cli ]; then
    i=$((n % $# + 1))
    eval "opts=\${$i}"
    { printf '%s\n' "$opts"; cat "$f"; } > "$out/$name"
  else
    cp "$f" "$out/$name"
  fi
  n=$((n + 1))
done
echo "$(ls "$out" | wc -l) seed scripts in $out"
