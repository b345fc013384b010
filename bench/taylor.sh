#!/usr/bin/env bash
# Taylor expansion of an explicit sum at doubling sizes: s = (1+t+x+y+z)^N
# built by products, then "taylor s in t" to order 4, in zypreal and, when
# installed, in PARI/GP (the same derivative loop: sum of the k-th
# derivative at t = 0 times t^k/k!). Prints whole-process times, their
# ratio and the growth per doubling of the terms of s.
#
#   bench/taylor.sh [path/to/zypreal] [N ...]
#
# With INSTRUCTIONS=1 each zypreal run is also counted under callgrind
# (valgrind): a measure that the load of a shared machine does not move;
# the growth is then that of the taylor command's own count (the run less
# the same run without the command), shown as taylor_ins.
set -euo pipefail

zyp=${1:-build/zypreal}
shift || true
ns=("$@")
[ ${#ns[@]} -gt 0 ] || ns=(12 15 19 25)
zyp=$(realpath "$zyp")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {
  python3 - "$@" <<'PY'
import subprocess, sys, time
t = time.perf_counter()
p = subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
print(f"{time.perf_counter() - t:.4f} {p.returncode}")
PY
}

have() { command -v "$1" > /dev/null 2>&1; }

printf '%4s %8s | %9s %9s %7s | %12s %12s | %s\n' N terms zyp_s gp_s zyp/gp instructions taylor_ins growth/doubling
prev_terms="" prev_cost=""
for n in "${ns[@]}"; do
  terms=$(python3 -c "import math; print(math.comb($n + 4, 4))")
  cap=$((terms * 12 + 10000))
  d="$work/n$n"
  mkdir -p "$d"
  script() {
    echo "order t x y z"
    echo "np = 0"
    echo "def a"
    printf '1\nt\nx\ny\nz\n\n'
    echo "compute s = a"
    for ((k = 1; k < n; k++)); do echo "compute s = s * a"; done
    echo "taylor = 4"
    [ "${1:-}" = without ] || echo "taylor s in t"
    echo "count c = s"
    echo "np = 2"
    echo "print c"
    echo "end input"
  }
  script > "$d/zypin"
  script without > "$d/without"
  args=(--nterm "$cap" --ntot $((cap * 8)))
  read -r tz sz < <(cd "$d" && seconds "$zyp" "${args[@]}")
  [ "$sz" = 0 ] || { echo "N=$n: zypreal ended with status $sz" >&2; exit 1; }
  tg="-" ratio="-"
  if have gp; then
    cat > "$d/t.gp" <<GP
s = (1+t+x+y+z)^$n; r = subst(s, t, 0); d = s;
for (k = 1, 4, d = deriv(d, t); r += subst(d, t, 0) * t^k / k!);
print(#Vec(r));
quit
GP
    read -r tg _ < <(cd "$d" && seconds gp -q -s 1G t.gp)
    ratio=$(python3 -c "print(f'{$tz / $tg:.1f}')")
  fi
  cost=$tz
  ins="-" own="-"
  if [ "${INSTRUCTIONS:-0}" = 1 ]; then
    count() {
      (cd "$d" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$zyp" "${args[@]}" \
         -o /dev/null "$1" 2>&1 | sed -n 's/.*refs: *//p' | tr -d ,)
    }
    ins=$(count zypin)
    own=$((ins - $(count without)))
    cost=$own
  fi
  growth="-"
  if [ -n "$prev_terms" ]; then
    growth=$(python3 -c "import math; print(f'{($cost / $prev_cost) ** (math.log(2) / math.log($terms / $prev_terms)):.2f}x')")
  fi
  printf '%4s %8s | %9s %9s %7s | %12s %12s | %s\n' "$n" "$terms" "$tz" "$tg" "$ratio" "$ins" "$own" "$growth"
  prev_terms=$terms prev_cost=$cost
done
