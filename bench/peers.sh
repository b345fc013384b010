#!/usr/bin/env bash
# Products at scale beside the peers: f = (1+x+y+z+w)^N, g = f*(f+1) for
# N = 10, 15, 20, 25 (or the N given), in zypreal and, when installed, in
# PARI/GP (gp -q -s 4G) and FORM. Prints whole-process times side by side,
# the ratios, the time per term product and resident memory, and their
# growth from one N to the next per doubling of the work.
#
#   bench/peers.sh [path/to/zypreal] [N ...]
#
# Then the speed-up per thread count (see the end of this script).
#
# The capacities are raised on the command line when the program takes
# --nterm/--ntot (and --ntermt/--ntott); set ZYPARGS to override. A peer
# run is stopped after PEER_LIMIT seconds (600). With INSTRUCTIONS=1 each
# zypreal run is also counted under callgrind (valgrind) and the
# instructions per term product printed: a measure that the load of a
# shared machine does not move (N = 25 takes a few minutes).
set -euo pipefail

zyp=${1:-build/zypreal}
shift || true
ns=("$@")
[ ${#ns[@]} -gt 0 ] || ns=(10 15 20 25)
zyp=$(realpath "$zyp")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whole-process wall time in seconds of one command run in the current
# folder: the best of up to five runs while they take less than two seconds
# together, timed from this script with no wrapper whose start-up would be
# counted; ">limit" when it runs past PEER_LIMIT seconds. Then the exit
# status.
measure() {
  python3 - "$@" <<'EOF'
import os, subprocess, sys, time
limit = float(os.environ.get("PEER_LIMIT", "600"))
best, spent, code = None, 0.0, 0
for _ in range(5):
    t = time.perf_counter()
    try:
        p = subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=limit)
    except subprocess.TimeoutExpired:
        print(f">{limit:.0f} timeout")
        sys.exit(0)
    t = time.perf_counter() - t
    code = p.returncode
    best = t if best is None else min(best, t)
    spent += t
    if spent > 2 or code != 0:
        break
print(f"{best:.4f} {code}")
EOF
}

# Peak resident set in KiB of one run of a command (GNU time; 0 when it is
# not installed).
peak_rss() {
  if [ -x /usr/bin/time ]; then
    local f
    f=$(mktemp)
    /usr/bin/time -f %M -o "$f" "$@" < /dev/null > /dev/null 2>&1 || true
    tail -n 1 "$f"
    rm -f "$f"
  else
    echo 0
  fi
}

binom() { python3 -c "import math; print(math.comb($1 + 4, 4))"; }

have() { command -v "$1" > /dev/null 2>&1; }

help=$("$zyp" --help 2>&1 || true)
# Whole-process time of an empty run: the start-up that every row includes,
# taken off in the net time per product.
mkdir -p "$work/empty"
echo "end input" > "$work/empty/zypin"
read -r t0 _ < <(cd "$work/empty" && measure "$zyp")
echo "start-up of an empty run: $t0 s"
printf '%4s %8s %8s %12s | %8s %8s %8s | %7s %7s | %8s %8s %8s\n' \
  N f g products zyp_s gp_s form_s zyp/gp zyp/frm ns/prod net_ns rss_MB
prev=()
for n in "${ns[@]}"; do
  nf=$(binom "$n")
  ng=$(binom $((2 * n)))
  pairs=$((nf * (nf + 1)))
  # Room for every sum of the run with slack: terms, and 5 slots a term.
  cap=$((4 * ng + 4 * nf + 10000))
  if [ -n "${ZYPARGS+x}" ]; then
    args=($ZYPARGS)
  else
    args=()
    for o in nterm ntermt; do
      if grep -q -- "--$o\b" <<< "$help"; then args+=("--$o" "$cap"); fi
    done
    for o in ntot ntott; do
      if grep -q -- "--$o\b" <<< "$help"; then args+=("--$o" $((5 * cap))); fi
    done
  fi
  d="$work/zyp$n"
  mkdir -p "$d"
  {
    echo "order x y z w"
    echo "np = 0"
    echo "def a"
    printf '1\nx\ny\nz\nw\n\n'
    echo "def one = 1"
    echo "compute f = a"
    for ((k = 1; k < n; k++)); do echo "compute f = f * a"; done
    echo "compute h = f + one"
    echo "compute g = f * h"
    echo "count c = g"
    echo "np = 2"
    echo "print c"
    echo "end input"
  } > "$d/zypin"
  read -r tz sz < <(cd "$d" && measure "$zyp" "${args[@]}")
  rz=$(cd "$d" && peak_rss "$zyp" "${args[@]}")
  if [ "$sz" != 0 ] || ! grep -q "$ng" "$d/zypout"; then
    echo "N=$n: zypreal did not finish normally (status $sz); raise the capacities" >&2
    tail -n 20 "$d/zypout" >&2 || true
    exit 1
  fi
  tg=-; tf=-
  if have gp; then
    echo "f=(1+x+y+z+w)^$n; g=f*(f+1); print(#variables(g)); quit" > "$work/g.gp"
    read -r tg _ < <(measure gp -q -s 4G "$work/g.gp")
  fi
  if have form; then
    printf 'Symbols x,y,z,w;\nLocal f = (1+x+y+z+w)^%d;\n.sort\nLocal g = f*(f+1);\n.end\n' \
      "$n" > "$work/g.frm"
    read -r tf _ < <(cd "$work" && measure form -q g.frm)
  fi
  ratio() { case "$2" in -|\>*) echo - ;; *) python3 -c "print(f'{$1/$2:.3f}')" ;; esac; }
  nsp=$(python3 -c "print(f'{$tz*1e9/$pairs:.2f}')")
  net=$(python3 -c "print(f'{max($tz-$t0,0)*1e9/$pairs:.2f}')")
  printf '%4s %8s %8s %12s | %8s %8s %8s | %7s %7s | %8s %8s %8s\n' \
    "$n" "$nf" "$ng" "$pairs" "$tz" "$tg" "$tf" "$(ratio "$tz" "$tg")" \
    "$(ratio "$tz" "$tf")" "$nsp" "$net" "$((rz / 1024))"
  if [ "${INSTRUCTIONS:-0}" = 1 ] && have valgrind; then
    ir=$(cd "$d" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$zyp" "${args[@]}" \
           -o /dev/null zypin 2>&1 | sed -n 's/.*refs: *//p' | tr -d ,)
    echo "     instructions: $ir, per term product $(python3 -c "print(f'{$ir/$pairs:.1f}')")"
  fi
  if [ ${#prev[@]} -gt 0 ]; then
    # Growth per doubling: time per product against products, resident
    # memory against the terms of g.
    python3 - "${prev[@]}" "$tz" "$pairs" "$rz" "$ng" <<'EOF'
import math, sys
t0, p0, r0, g0, t1, p1, r1, g1 = map(float, sys.argv[1:])
per = (t1 / p1) / (t0 / p0)
print(f"     growth per doubling: time per product x{per ** (1 / math.log2(p1 / p0)):.2f}"
      f", resident memory x{(r1 / r0) ** (1 / math.log2(g1 / g0)):.2f}")
EOF
  fi
  prev=("$tz" "$pairs" "$rz" "$ng")
done

# ---- threads: the speed-up per thread count, side by side in one run.
# Fateman's product for the largest N above and the sparse product
# (1+x+y+2z^2+3t^3+5u^5)^12 * (1+u+t+2z^2+3y^3+5x^5)^12, in zypreal and in
# zypbig (when it is built beside zypreal), on 1, 2, 4 and 8 threads (or
# the counts in THREADS), no more than the cores this process may use:
# whole-process times, the speed-up over one thread, resident memory; and
# FLINT's threaded product (fmpz_mpoly_mul, the product alone) beside it
# when libflint-dev is installed. Only for a program that takes --threads.
grep -q -- "--threads" <<< "$help" || exit 0
cores=$(nproc)
counts=()
for t in ${THREADS:-1 2 4 8}; do [ "$t" -le "$cores" ] && counts+=("$t"); done
flint=""
if [ -f /usr/include/flint/fmpz_mpoly.h ] &&
   cc -O2 -o "$work/flint_mul" "$(dirname "$(realpath "$0")")/flint_mul.c" -lflint -lgmp 2> /dev/null; then
  flint="$work/flint_mul"
fi
n=${ns[-1]}
fd="$work/threads-fateman"; sd="$work/threads-sparse"
mkdir -p "$fd" "$sd"
cp "$work/zyp$n/zypin" "$fd/zypin"
{
  echo "order x y z t u"
  echo "np = 0"
  printf 'def a\n1\nx\ny\n2 z^2\n3 t^3\n5 u^5\n\n'
  printf 'def b\n1\nu\nt\n2 z^2\n3 y^3\n5 x^5\n\n'
  echo "compute f = a"
  for ((k = 1; k < 12; k++)); do echo "compute f = f * a"; done
  echo "compute g = b"
  for ((k = 1; k < 12; k++)); do echo "compute g = g * b"; done
  echo "compute p = f * g"
  echo "count c = p"
  echo "np = 2"
  echo "print c"
  echo "end input"
} > "$sd/zypin"
fcap=$((4 * $(binom $((2 * n))) + 4 * $(binom "$n") + 10000))
echo
echo "threads ($cores cores may be used; load average $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%-8s %-12s %3s | %8s %7s %7s | %8s %7s\n' program product T seconds speedup rss_MB flint_s flint_x
progs=("$zyp")
[ -x "$(dirname "$zyp")/zypbig" ] && progs+=("$(dirname "$zyp")/zypbig")
for prog in "${progs[@]}"; do
  for product in "fateman N=$n" sparse; do
    if [ "$product" = sparse ]; then
      d=$sd; caps=(--nterm 12000000 --ntot 60000000); fargs=(sparse)
    else
      d=$fd; caps=(--nterm "$fcap" --ntot $((5 * fcap))); fargs=(fateman "$n")
    fi
    t1=""; f1=""
    for t in "${counts[@]}"; do
      read -r tz sz < <(cd "$d" && measure "$prog" --threads "$t" "${caps[@]}")
      rz=$(cd "$d" && peak_rss "$prog" --threads "$t" "${caps[@]}")
      [ "$sz" = 0 ] || { echo "$(basename "$prog") $product: status $sz" >&2; exit 1; }
      [ -n "$t1" ] || t1=$tz
      fs=-; fx=-
      if [ -n "$flint" ]; then
        read -r fs _ < <("$flint" "${fargs[@]}" "$t")
        [ -n "$f1" ] || f1=$fs
        fx=$(python3 -c "print(f'{$f1/$fs:.2f}')")
      fi
      printf '%-8s %-12s %3s | %8s %7s %7s | %8s %7s\n' "$(basename "$prog")" "$product" "$t" \
        "$tz" "$(python3 -c "print(f'{$t1/$tz:.2f}')")" "$((rz / 1024))" "$fs" "$fx"
    done
  done
done
