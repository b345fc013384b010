#!/usr/bin/env bash
# Differentiation and the substitutions at doubling sizes: s =
# (1+t+x+y+z+w)^N built by products, then "di d = ds/dt" and, each into a
# copy of s, a two-term sum b = 1 + y for x, the number 2 for z, a plain
# variable q for y and q for the pattern p = x y, in zypreal and, when
# installed, in PARI/GP (deriv, subst and substpol on the same polynomial).
# Prints the whole-process times of zypreal and gp for the build plus all
# the commands, their ratio, and the instructions each command takes (its
# compaction included) with their growth per doubling of the terms of s.
#
#   bench/diffsub.sh [path/to/zypreal] [N ...]
#
# The instruction counts come from callgrind (valgrind), one profile dumped
# after every command, so the products that build s are counted apart: a
# measure that the load of a shared machine does not move. INSTRUCTIONS=0
# leaves them out.
set -euo pipefail

zyp=${1:-build/zypreal}
shift || true
ns=("$@")
[ ${#ns[@]} -gt 0 ] || ns=(10 13 16 20 24)
zyp=$(realpath "$zyp")
work=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

seconds() {
  python3 - "$@" <<'PY'
import subprocess, sys, time
best = None
for _ in range(3):
    t = time.perf_counter()
    p = subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    t = time.perf_counter() - t
    best = t if best is None else min(best, t)
print(f"{best:.4f} {p.returncode}")
PY
}

have() { command -v "$1" > /dev/null 2>&1; }

# Instructions of the k-th command that compacts the store (compute, di,
# s: the dumps are made after each of them), from the callgrind dumps in
# folder $1.
command_cost() {
  python3 - "$1" "$2" <<'PY'
import os, re, sys
f = os.path.join(sys.argv[1], "cg.out." + sys.argv[2])
for l in open(f):
    m = re.match(r"(summary|totals): *(\d+)", l)
    if m:
        print(m.group(2))
        break
PY
}

growth() {
  python3 -c "import math; print(f'{($1 / $2) ** (math.log(2) / math.log($3 / $4)):.2f}x')"
}

# The commands counted, by their number among those that compact (after
# the N products that build s and a copy): di, then each substitution into
# a fresh copy of s.
names=(di "s b for x" "s 2 for z" "s q for y" "s q for p")
printf '%4s %8s | %8s %8s %7s |' N terms zyp_s gp_s zyp/gp
for c in "${names[@]}"; do printf ' %15s %5s |' "$c" growth; done
echo
prev=()
prev_terms=""
for n in "${ns[@]}"; do
  terms=$(python3 -c "import math; print(math.comb($n + 5, 5))")
  cap=$((terms * 6 + 10000))
  d="$work/n$n"
  mkdir -p "$d"
  {
    echo "order t x y z w"
    echo "np = 0"
    echo "def a"
    printf '1\nt\nx\ny\nz\nw\n\n'
    echo "def b"
    printf '1\ny\n\n'
    echo "def p"
    printf 'x y\n\n'
    echo "compute s = a"
    for ((k = 1; k < n; k++)); do echo "compute s = s * a"; done
    echo "compute u = s"
    echo "di d = ds/dt"
    echo "s b for x in u"
    echo "compute v = s"
    echo "s 2 for z in v"
    echo "compute r = s"
    echo "s q for y in r"
    echo "compute m = s"
    echo "s q for p in m"
    echo "count c = d"
    echo "count k = u"
    echo "np = 2"
    echo "print c"
    echo "print k"
    echo "end input"
  } > "$d/zypin"
  args=(--threads 1 --nterm "$cap" --ntot $((cap * 8)))
  read -r tz sz < <(cd "$d" && seconds "$zyp" "${args[@]}")
  [ "$sz" = 0 ] || { echo "N=$n: zypreal ended with status $sz" >&2; exit 1; }
  tg="-" ratio="-"
  if have gp; then
    cat > "$d/t.gp" <<GP
s = (1+t+x+y+z+w)^$n; d = deriv(s, t); u = subst(s, x, 1 + y);
v = subst(s, z, 2); r = subst(s, y, q); m = substpol(s, x*y, q);
print(#variables(d), " ", #variables(u));
quit
GP
    read -r tg _ < <(cd "$d" && seconds gp -q -s 1G t.gp)
    ratio=$(python3 -c "print(f'{$tz / $tg:.2f}')")
  fi
  printf '%4s %8s | %8s %8s %7s |' "$n" "$terms" "$tz" "$tg" "$ratio"
  if [ "${INSTRUCTIONS:-1}" = 1 ]; then
    (cd "$d" && valgrind --tool=callgrind --dump-after='*step_packed*' \
       --callgrind-out-file="$d/cg.out" "$zyp" "${args[@]}" -o /dev/null zypin > /dev/null 2>&1)
    costs=()
    for k in 2 3 5 7 9; do costs+=("$(command_cost "$d" $((n + k)))"); done
    for i in "${!costs[@]}"; do
      g="-"
      [ -n "$prev_terms" ] && g=$(growth "${costs[$i]}" "${prev[$i]}" "$terms" "$prev_terms")
      printf ' %15s %5s |' "${costs[$i]}" "$g"
    done
    prev=("${costs[@]}")
    prev_terms=$terms
  fi
  echo
done
