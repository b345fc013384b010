#!/usr/bin/env bash
# Products at scale beside the peers, whole-process times side by side in
# one run: Fateman's f = (1+x+y+z+w)^N, g = f*(f+1) for N = 10, 15, 20, 25
# (or the N given), and the sparse family f = (1+x+y+2z^2+3t^3+5u^5)^K,
# g = (1+u+t+2z^2+3y^3+5x^5)^K, f*g for K = 8, 10, 12 (SPARSE sets
# others), in zypreal and zypbig (when built beside it) on one thread,
# FLINT (fmpz_mpoly: bench/flint_mul.c, built when libflint-dev is
# installed), PARI/GP (gp -q -s 4G) and FORM. Prints the times, the ratios
# to FLINT and to gp, the time per term product and the peak resident
# bytes per term of the result, then the growth from one row to the next
# per doubling of the work.
#
#   bench/peers.sh [path/to/zypreal] [N ...]
#
# Then the speed-up per thread count (see the end of this script).
#
# The capacities are raised on the command line when the program takes
# --nterm/--ntot (and --ntermt/--ntott); set ZYPARGS to override. A peer
# run is stopped after PEER_LIMIT seconds (600). With INSTRUCTIONS=1 each
# zypreal and zypbig run is also counted under callgrind (valgrind) and
# the instructions per term product printed: a measure that the load of a
# shared machine does not move (N = 25 takes a few minutes).
set -euo pipefail

zyp=${1:-build/zypreal}
shift || true
ns=("$@")
[ ${#ns[@]} -gt 0 ] || ns=(10 15 20 25)
zyp=$(realpath "$zyp")
big="$(dirname "$zyp")/zypbig"
[ -x "$big" ] || big=""
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whole-process wall time in seconds of one command run in the current
# folder: the best of up to five runs while they take less than two seconds
# together, timed from this script with no wrapper whose start-up would be
# counted; ">limit" when it runs past PEER_LIMIT seconds. Then the exit
# status.
measure() {
  python3 - "$@" <<'EOF'
import os, subprocess, sys, threading, time
limit = float(os.environ.get("PEER_LIMIT", "600"))
best, spent, code = None, 0.0, 0
for _ in range(5):
    # A blocking wait, which returns as the run ends (a wait with a timeout
    # polls, and would round every time up by as much as 50 ms); a timer
    # stops a run that goes on past the limit.
    t = time.perf_counter()
    p = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    stopped = threading.Event()
    timer = threading.Timer(limit, lambda: (stopped.set(), p.kill()))
    timer.start()
    _, status = os.waitpid(p.pid, 0)
    t = time.perf_counter() - t
    timer.cancel()
    p.returncode = os.waitstatus_to_exitcode(status)
    if stopped.is_set():
        print(f">{limit:.0f} timeout")
        sys.exit(0)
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
flint=""
if [ -f /usr/include/flint/fmpz_mpoly.h ] &&
   cc -O2 -o "$work/flint_mul" "$(dirname "$(realpath "$0")")/flint_mul.c" -lflint -lgmp 2> /dev/null; then
  flint="$work/flint_mul"
fi
threads1=()
if grep -q -- "--threads" <<< "$help"; then threads1=(--threads 1); fi
# Whole-process time of an empty run: the start-up that every row includes,
# taken off in the net time per product.
mkdir -p "$work/empty"
echo "end input" > "$work/empty/zypin"
read -r t0 _ < <(cd "$work/empty" && measure "$zyp")
echo "start-up of an empty run: $t0 s"

# zypin of Fateman's product for N, and of the sparse product for K.
fateman_script() {
  echo "order x y z w"
  echo "np = 0"
  echo "def a"
  printf '1\nx\ny\nz\nw\n\n'
  echo "def one = 1"
  echo "compute f = a"
  for ((k = 1; k < $1; k++)); do echo "compute f = f * a"; done
  echo "compute h = f + one"
  echo "compute g = f * h"
  echo "count c = g"
  echo "np = 2"
  echo "print c"
  echo "end input"
}
sparse_script() {
  echo "order x y z t u"
  echo "np = 0"
  printf 'def a\n1\nx\ny\n2 z^2\n3 t^3\n5 u^5\n\n'
  printf 'def b\n1\nu\nt\n2 z^2\n3 y^3\n5 x^5\n\n'
  echo "compute f = a"
  for ((k = 1; k < $1; k++)); do echo "compute f = f * a"; done
  echo "compute g = b"
  for ((k = 1; k < $1; k++)); do echo "compute g = g * b"; done
  echo "compute p = f * g"
  echo "count c = p"
  echo "np = 2"
  echo "print c"
  echo "end input"
}

ratio() { case "$1$2" in *-*|*'>'*) echo - ;; *) python3 -c "print(f'{$1/$2:.2f}')" ;; esac; }
# Bytes per term of a peak resident set in KiB ("-" when not measured).
perterm() { if [ "$1" = 0 ]; then echo -; else python3 -c "print(f'{$1*1024/$2:.0f}')"; fi; }

printf '%-10s %8s %11s | %7s %7s %7s %7s %7s | %5s %5s %5s | %6s %6s | %5s %5s %5s\n' \
  product terms products real_s big_s flint_s gp_s form_s r/fl b/fl r/gp ns/pr net_ns \
  rB/t bB/t flB/t
prev=()
# One row: label, terms of the result, term products, the folder holding
# zypin, FLINT's arguments, the gp script, the FORM script.
row() {
  local label=$1 terms=$2 pairs=$3 d=$4 fargs=$5 gps=$6 frm=$7
  # Room for every sum of the run with slack: terms, and 5 slots a term.
  local cap=$((2 * terms + 20000))
  local args=()
  if [ -n "${ZYPARGS+x}" ]; then
    args=($ZYPARGS)
  else
    for o in nterm ntermt; do
      if grep -q -- "--$o\b" <<< "$help"; then args+=("--$o" "$cap"); fi
    done
    for o in ntot ntott; do
      if grep -q -- "--$o\b" <<< "$help"; then args+=("--$o" $((5 * cap))); fi
    done
  fi
  args+=("${threads1[@]}")
  local tz sz rz tb=- sb=0 rb=0 tf=- rf=0 tg=- tm=-
  read -r tz sz < <(cd "$d" && measure "$zyp" "${args[@]}")
  rz=$(cd "$d" && peak_rss "$zyp" "${args[@]}")
  if [ "$sz" != 0 ] || { [ "${label%% *}" = fateman ] && ! grep -q "$terms" "$d/zypout"; }; then
    echo "$label: zypreal did not finish normally (status $sz); raise the capacities" >&2
    tail -n 20 "$d/zypout" >&2 || true
    exit 1
  fi
  if [ -n "$big" ]; then
    read -r tb sb < <(cd "$d" && measure "$big" "${args[@]}")
    rb=$(cd "$d" && peak_rss "$big" "${args[@]}")
    [ "$sb" = 0 ] || { echo "$label: zypbig status $sb" >&2; exit 1; }
  fi
  if [ -n "$flint" ]; then
    read -r tf _ < <(measure $flint $fargs)
    rf=$(peak_rss $flint $fargs)
  fi
  if have gp; then
    echo "$gps" > "$work/g.gp"
    read -r tg _ < <(measure gp -q -s 4G "$work/g.gp")
  fi
  if have form; then
    printf '%b' "$frm" > "$work/g.frm"
    read -r tm _ < <(cd "$work" && measure form -q g.frm)
  fi
  local nsp net
  nsp=$(python3 -c "print(f'{$tz*1e9/$pairs:.2f}')")
  net=$(python3 -c "print(f'{max($tz-$t0,0)*1e9/$pairs:.2f}')")
  printf '%-10s %8s %11s | %7s %7s %7s %7s %7s | %5s %5s %5s | %6s %6s | %5s %5s %5s\n' \
    "$label" "$terms" "$pairs" "$tz" "$tb" "$tf" "$tg" "$tm" "$(ratio "$tz" "$tf")" \
    "$(ratio "$tb" "$tf")" "$(ratio "$tz" "$tg")" "$nsp" "$net" "$(perterm "$rz" "$terms")" \
    "$(perterm "$rb" "$terms")" "$(perterm "$rf" "$terms")"
  if [ "${INSTRUCTIONS:-0}" = 1 ] && have valgrind; then
    for prog in "$zyp" $big; do
      local ir
      ir=$(cd "$d" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$prog" "${args[@]}" \
             -o /dev/null zypin 2>&1 | sed -n 's/.*refs: *//p' | tr -d ,)
      echo "     $(basename "$prog") instructions: $ir, per term product" \
           "$(python3 -c "print(f'{$ir/$pairs:.1f}')")"
    done
  fi
  if [ ${#prev[@]} -gt 0 ] && [ "${prev[0]}" = "${label%% *}" ]; then
    # Growth per doubling: time per product against products, resident
    # memory against the terms of the result.
    python3 - "${prev[@]:1}" "$tz" "$pairs" "$rz" "$terms" <<'EOF'
import math, sys
t0, p0, r0, g0, t1, p1, r1, g1 = map(float, sys.argv[1:])
per = (t1 / p1) / (t0 / p0)
print(f"     growth per doubling: time per product x{per ** (1 / math.log2(p1 / p0)):.2f}"
      f", resident memory x{(r1 / r0) ** (1 / math.log2(g1 / g0)):.2f}")
EOF
  fi
  prev=("${label%% *}" "$tz" "$pairs" "$rz" "$terms")
}

for n in "${ns[@]}"; do
  nf=$(binom "$n")
  d="$work/zyp$n"
  mkdir -p "$d"
  fateman_script "$n" > "$d/zypin"
  row "fateman $n" "$(binom $((2 * n)))" $((nf * (nf + 1))) "$d" "fateman $n 1" \
    "f=(1+x+y+z+w)^$n; g=f*(f+1); print(#variables(g)); quit" \
    "Symbols x,y,z,w;\nLocal f = (1+x+y+z+w)^$n;\n.sort\nLocal g = f*(f+1);\n.end\n"
done
for k in ${SPARSE:-8 10 12}; do
  d="$work/sparse$k"
  mkdir -p "$d"
  sparse_script "$k" > "$d/zypin"
  # The terms of f*g: counted by FLINT, or by zypbig (exact), or else
  # read from zypreal's count as it prints it.
  nf=$(python3 -c "import math; print(math.comb($k + 5, 5))")
  terms=""
  if [ -n "$flint" ]; then
    terms=$($flint sparse 1 "$k" | awk '{print $2}')
  else
    prog=${big:-$zyp}
    (cd "$d" && "$prog" "${threads1[@]}" --nterm 20000000 --ntot 100000000 > /dev/null 2>&1) || true
    terms=$(python3 -c "
import re, sys
v = re.findall(r'^ *1 +(\S+) x\^0', open(sys.argv[1]).read(), re.M)[-1]
print(round(float(v.replace('D', 'E'))))" "$d/zypout")
  fi
  row "sparse $k" "$terms" $((nf * nf)) "$d" "sparse 1 $k" \
    "f=(1+x+y+2*z^2+3*t^3+5*u^5)^$k; g=(1+u+t+2*z^2+3*y^3+5*x^5)^$k; h=f*g; quit" \
    "Symbols x,y,z,t,u;\nLocal f = (1+x+y+2*z^2+3*t^3+5*u^5)^$k;\nLocal g = (1+u+t+2*z^2+3*y^3+5*x^5)^$k;\n.sort\nLocal h = f*g;\n.end\n"
done

# ---- other commands beside gp: Taylor expansion, differentiation, the
# substitutions and reading and writing a sum at doubling sizes
# (bench/taylor.sh, bench/diffsub.sh, bench/commands.sh, with their
# instruction counts when INSTRUCTIONS=1); OTHERS=0 leaves them out.
if [ "${OTHERS:-1}" != 0 ]; then
  here=$(dirname "$(realpath "$0")")
  echo
  echo "taylor s in t to order 4:"
  INSTRUCTIONS=${INSTRUCTIONS:-0} "$here/taylor.sh" "$zyp"
  echo
  echo "differentiation and substitution:"
  INSTRUCTIONS=${INSTRUCTIONS:-0} "$here/diffsub.sh" "$zyp"
  echo
  echo "text read and write (a def list and print):"
  INSTRUCTIONS=${INSTRUCTIONS:-0} "$here/commands.sh" "$zyp"
fi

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
n=${ns[-1]}
fd="$work/threads-fateman"; sd="$work/threads-sparse"
mkdir -p "$fd" "$sd"
cp "$work/zyp$n/zypin" "$fd/zypin"
sparse_script 12 > "$sd/zypin"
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
