#!/usr/bin/env bash
# zypbig beside zyprat and PARI/GP, side by side in one run.
#
#   bench/big.sh [build-dir]        (default: build)
#
# 1. Scripts on which zyprat does not overflow: instruction counts of
#    zyprat and zypbig under callgrind (wall time when valgrind is missing)
#    and their ratio; zypbig should stay within 1.3x of zyprat.
# 2. f = (1+x+y+z+w)^N, g = f*(f+1) for N = 15 and 20 in zypbig and in
#    gp -q -s 4G (when installed): whole-process times and their ratio;
#    zypbig should take at most half of gp's time.
set -euo pipefail

build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
caps=(--nterm 400000 --ntot 2000000)

seconds() {  # wall time of one command run in the current folder
  python3 - "$@" <<'EOF'
import subprocess, sys, time
t = time.perf_counter()
r = subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(f"{time.perf_counter() - t:.3f}" if r.returncode == 0 else "failed")
EOF
}

cost() {  # instructions (or seconds) of program $1 on the zypin in folder $2
  if command -v valgrind > /dev/null; then
    (cd "$2" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        "$build/$1" "${caps[@]}" 2>&1 | sed -n 's/.*refs: *//p' | tr -d ,)
  else
    (cd "$2" && seconds "$build/$1" "${caps[@]}")
  fi
}

# power DIR N TERMS...: f = (sum of TERMS)^N by repeated products, then
# g = f*(f+1) and its number of terms.
power() {
  local dir=$1 n=$2
  shift 2
  mkdir -p "$dir"
  {
    printf 'order e x y z w\nnp = 0\ndef a\n'
    printf '%s\n' "$@" ""
    printf 'def one = 1\ncompute f = a\n'
    for ((k = 1; k < n; k++)); do printf 'compute f = f * a\n'; done
    printf 'compute h = f + one\ncompute g = f * h\ncount c = g\nnp = 2\nprint c\nend input\n'
  } > "$dir/zypin"
}

power "$work/int8" 8 1 x y z w
power "$work/frac5" 5 1 "1/2 x" "1/3 y" "1/5 z" "1/7 w"
mkdir -p "$work/series" "$work/taylor"
printf 'order e x y z\nnp = 0\ndef a\n1\ne x\ne y\ne z\n\ndef p = -0.5\nnb = 11\nmaxe = 11\ncompute r = a ^ p\ncompute s = r * a\nend input\n' \
  > "$work/series/zypin"
printf 'order e t\nnp = 0\nthe derivative of u wrt t is u\ndef s = u\ntaylor = 12\ntaylor s in t\nend input\n' \
  > "$work/taylor/zypin"

printf '%-10s %14s %14s %8s\n' workload zyprat zypbig big/rat
for w in int8 frac5 series taylor; do
  r=$(cost zyprat "$work/$w")
  if grep -q "BOMB" "$work/$w/zypout"; then echo "$w: zyprat stopped" >&2; continue; fi
  b=$(cost zypbig "$work/$w")
  printf '%-10s %14s %14s %8.3f\n' "$w" "$r" "$b" "$(python3 -c "print($b / $r)")"
done

echo
printf '%4s %10s %10s %8s\n' N zypbig_s gp_s big/gp
for n in 15 20; do
  power "$work/p$n" "$n" 1 x y z w
  tb=$(cd "$work/p$n" && seconds "$build/zypbig" "${caps[@]}")
  tg=failed
  if command -v gp > /dev/null; then
    echo "f=(1+x+y+z+w)^$n; g=f*(f+1); print(#Str(g)>0);" > "$work/p$n/gp.in"
    tg=$(cd "$work/p$n" && seconds sh -c 'gp -q -s 4G < gp.in')
  fi
  ratio=-
  if [ "$tg" != failed ] && [ "$tb" != failed ]; then
    ratio=$(python3 -c "print(f'{$tb / $tg:.3f}')")
  fi
  printf '%4s %10s %10s %8s\n' "$n" "$tb" "$tg" "$ratio"
done

# 3. A product of two 2,000-term sums whose coefficients lie beyond 125 bits
#    (46-digit numerators over 1..64): instructions (or seconds) and the
#    peak resident memory of zypbig. The memory should stay a few MB above
#    an empty run's, the values of the operands and the result, however
#    many term products are added up.
mkdir -p "$work/wide"
python3 - "$work/wide/zypin" <<'EOF2'
import random, sys
random.seed(2)
lines = ["order x y", "np = 0", "def a"]
for k in range(2000):
    lines.append(f"{random.randrange(10**45, 10**46)}/{2**(k % 7)} x^{k % 50} y^{k // 50}")
lines += ["", "def b = a a", "end input"]
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
EOF2
wide=(--nterm 400000 --ntot 4000000 --ninch 200000 --ninl 3000)
echo
if command -v valgrind > /dev/null; then
  ins=$(cd "$work/wide" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      "$build/zypbig" "${wide[@]}" 2>&1 | sed -n 's/.*refs: *//p' | tr -d ,)
else
  ins=$(cd "$work/wide" && seconds "$build/zypbig" "${wide[@]}")
fi
mem=-
if [ -x /usr/bin/time ]; then
  mem=$(cd "$work/wide" && /usr/bin/time -f %M "$build/zypbig" "${wide[@]}" 2>&1 >/dev/null | tail -1)
fi
printf 'wide product: %s (instructions or seconds), %s KB resident\n' "$ins" "$mem"
