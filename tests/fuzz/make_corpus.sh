#!/bin/sh
# Seed corpus of the fuzzers: every golden script, one file each.
# Usage: tests/fuzz/make_corpus.sh [corpus-dir]   (default: fuzz-corpus)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-fuzz-corpus}
mkdir -p "$out"
for f in "$root"/tests/golden/*/zypin; do
  name=$(basename "$(dirname "$f")")
  cp "$f" "$out/$name"
done
echo "$(ls "$out" | wc -l) seed scripts in $out"
