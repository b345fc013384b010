#!/usr/bin/env bash
# The store commands and the compaction at doubling sizes: s = (1+t+x+y+z)^N
# built by products below a small first sum w and above a copy of s, then
# count into w (w shrinks: every sum above it is packed again), def w (its
# old place given back), ex of all of s, print, form and dump of s, del w,
# def of a list of as many terms as s has (out of order). Then the
# compaction of the sparse product p = f g, f = (1+x+y+2z^2+3t^3+5u^5)^K and
# g the same with x, y and u, t swapped (up to 5.8 million terms at K = 11),
# whose slots the product lays out in the order it made its terms. Each
# command's own instruction count comes from one callgrind (valgrind) run
# per size: a measure that the load of a shared machine does not move.
# Prints the counts per term and their growth per doubling of the terms of
# s (a linear command grows about 2x, n log n a little more).
#
#   bench/compact.sh [path/to/zypreal] [N ...]
#
# K for the sparse product: SPARSE="4 5 6 7" (the default).
set -euo pipefail

zyp=${1:-build/zypreal}
shift || true
ns=("$@")
[ ${#ns[@]} -gt 0 ] || ns=(19 23 28 34 42)
zyp=$(realpath "$zyp")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v valgrind > /dev/null || { echo "compact.sh needs valgrind" >&2; exit 1; }

# The handlers whose inclusive counts are read, and the column names.
handlers=(count defcmd extrct cmd_print txsum cmd_dump delcmd)
names=(count def ex print form dump del)

script() {
  local n=$1 terms=$2
  echo "order t x y z w"
  echo "np = 0"
  printf 'def w\n1\nw\n\n'
  printf 'def a\n1\nt\nx\ny\nz\n\n'
  echo "compute s = a"
  for ((k = 1; k < n; k++)); do echo "compute s = s * a"; done
  echo "compute r = s"
  echo "count w = s"
  printf 'def w\n1\nw\n\n'
  echo "ex e = terms 1-$terms of s"
  echo "np = 1"
  echo "print s"
  echo "form s"
  echo "dump"
  echo "np = 0"
  echo "del w"
  # A list of terms in falling order: the reader, the ordering and the
  # hand-over of a long def.
  echo "def d"
  python3 - "$terms" <<'PY'
import sys
n = int(sys.argv[1])
side = 1
while side * side < n:
    side += 1
k = 0
for i in range(side - 1, -1, -1):
    for j in range(side - 1, -1, -1):
        if k == n:
            break
        print(f"{k + 1} x^{i % 90} y^{j % 90} z^{i // 90} t^{j // 90}")
        k += 1
PY
  echo ""
  echo "end input"
}

printf '%4s %8s' N terms
for c in "${names[@]}"; do printf ' %14s' "$c/term"; done
echo
declare -A prev
prev_terms=""
for n in "${ns[@]}"; do
  terms=$(python3 -c "import math; print(math.comb($n + 4, 4))")
  cap=$((terms * 14 + 10000))
  d="$work/n$n"
  mkdir -p "$d"
  script "$n" "$terms" > "$d/zypin"
  (cd "$d" && valgrind --tool=callgrind --callgrind-out-file=cg.out "$zyp" --threads 1 \
     --nterm "$cap" --ntot $((cap * 8)) --ninl $((terms + 1000)) --ninch $((terms * 40 + 100000)) \
     -o /dev/null zypin > /dev/null 2>&1)
  callgrind_annotate --inclusive=yes "$d/cg.out" > "$d/cg.txt" 2> /dev/null
  printf '%4s %8s' "$n" "$terms"
  line=""
  for k in "${!handlers[@]}"; do
    h=${handlers[$k]}
    c=$(grep -E "step(_packed)?<&zyp::$h>" "$d/cg.txt" | head -1 | awk '{print $1}' | tr -d ,)
    c=${c:-0}
    g=""
    if [ -n "$prev_terms" ] && [ "${prev[$h]:-0}" != 0 ]; then
      g=$(python3 -c "import math; print(f'{($c / ${prev[$h]}) ** (math.log(2) / math.log($terms / $prev_terms)):.2f}x')")
    fi
    printf ' %8s %5s' "$(python3 -c "print(round($c / $terms))")" "$g"
    prev[$h]=$c
  done
  echo
  prev_terms=$terms
done

# The sparse product: every compaction of the run counted (the one of p,
# the largest sum by far, is nearly all of it).
echo
printf '%4s %9s %12s %s\n' K terms pack/term growth/doubling
prev_terms="" prev_cost=""
for k in ${SPARSE:-4 5 6 7}; do
  d="$work/k$k"
  mkdir -p "$d"
  {
    echo "order x y z t u"
    echo "np = 0"
    printf 'def a\n1\nx\ny\n2 z^2\n3 t^3\n5 u^5\n\n'
    printf 'def b\n1\nu\nt\n2 z^2\n3 y^3\n5 x^5\n\n'
    echo "compute f = a"
    for ((j = 1; j < k; j++)); do echo "compute f = f * a"; done
    echo "compute g = b"
    for ((j = 1; j < k; j++)); do echo "compute g = g * b"; done
    echo "compute p = f * g"
    echo "count c = p"
    echo "np = 2"
    echo "print c"
    echo "end input"
  } > "$d/zypin"
  args=(--threads 1 --nterm 12000000 --ntot 60000000)
  terms=$(cd "$d" && "$zyp" "${args[@]}" zypin | sed -n 's/^ *1 *\([.0-9D+]*\) x^0$/\1/p' |
    python3 -c "import sys; print(round(float(sys.stdin.read().strip().replace('D', 'e'))))")
  cost=$(cd "$d" && valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no \
    '--toggle-collect=zyp::pack(*' "$zyp" "${args[@]}" -o /dev/null zypin 2>&1 |
    sed -n 's/.*refs: *//p' | tr -d ,)
  growth="-"
  if [ -n "$prev_terms" ]; then
    growth=$(python3 -c "import math; print(f'{($cost / $prev_cost) ** (math.log(2) / math.log($terms / $prev_terms)):.2f}x')")
  fi
  printf '%4s %9s %12s %s\n' "$k" "$terms" "$(python3 -c "print(round($cost / $terms))")" "$growth"
  prev_terms=$terms prev_cost=$cost
done
