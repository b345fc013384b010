#!/usr/bin/env bash
# The commands that read, copy, take apart and write sums, at doubling
# sizes: s = (1+t+x+y+z+w)^N built by products, then on s or a copy of it
# the copy, def of the terms of s as a list of lines (shuffled, small
# coefficients; its batch read apart), def of one term, extract of a term
# and of the first half, count, del, the plain substitutions (a number, a
# variable, a variable for a pattern, a two-term sum), print, form and
# dump. Prints the instructions each command takes (the compaction of the
# store after it included) and their growth per doubling of the terms of s:
# 2.00x is linear, about 2.1x n log n at these sizes.
#
#   bench/commands.sh [path/to/zypreal] [N ...]
#
# The counts come from callgrind (valgrind), one profile dumped after every
# command and before each batch is read, so the products that build s are
# counted apart: a measure that the load of a shared machine does not move
# (INSTRUCTIONS=0 leaves them out).
# JOBS (default 2) sizes run at once. Then, when PARI/GP is installed (and
# PEERS is not 0), the whole-process times of reading the sum from text and
# writing it, in zypreal and gp.
set -euo pipefail

zyp=${1:-build/zypreal}
shift || true
ns=("$@")
[ ${#ns[@]} -gt 0 ] || ns=(14 17 20 23)
zyp=$(realpath "$zyp")
work=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

# Writes the script for N into folder $2 and, in $2/labels, the name of
# each profile dump in the order they come: "-" for those not reported.
make_script() {
  python3 - "$1" "$2" <<'PY'
import itertools, math, os, random, sys
n, d = int(sys.argv[1]), sys.argv[2]
names = "t x y z w".split()
terms = []
for e in itertools.product(range(n + 1), repeat=5):
    if sum(e) <= n:
        f = [v if k == 1 else f"{v}^{k}" for v, k in zip(names, e) if k]
        terms.append(f)
random.Random(n).shuffle(terms)
lines, labels = [], []
def cmd(text, label="-"):
    lines.append(text)
    labels.append(label)
# The first batch: the def list of every term of s, read as one batch.
cmd("np = 0", "read (def list)")
lines.append("order t x y z w")
cmd("def l", "def (list)")
for i, f in enumerate(terms):
    lines.append(" ".join([str(i * 7919 % 97 + 1)] + f))
lines.append("")
cmd("flush")
labels.append("-")  # the flush: up to its batch read, then the read
cmd("def a")
lines += ["1", "t", "x", "y", "z", "w", "", "def b", "1", "y", "", "def p", "x y", ""]
labels += ["-", "-"]
cmd("def kk = 7")
cmd("compute s = a")
for _ in range(n - 1):
    cmd("compute s = s * a")
cmd("compute u = s", "compute (copy)")
cmd("def e = 3 x y^2", "def (one term)")
cmd("ex2 g = term kk of s", "ex (term)")
cmd(f"ex h = terms 1-{len(terms) // 2} of s", "ex (half)")
cmd("count c = s", "count")
cmd("del u", "del")
cmd("compute v = s")
cmd("s 2 for z in v", "s (number)")
cmd("compute r = s")
cmd("s q for y in r", "s (variable)")
cmd("compute m = s")
cmd("s q for p in m", "s (pattern)")
cmd("compute k = s")
cmd("s b for x in k", "s (sum)")
cmd("np = 1")
cmd("print s", "print")
cmd("form s", "form")
cmd("dump", "dump")
lines.append("end input")
open(os.path.join(d, "zypin"), "w").write("\n".join(lines) + "\n")
# The dumps: one before the first batch is read, then one after each
# command but order and end (so the first one holds the read of the first
# batch) and one before the flush reads its batch.
open(os.path.join(d, "labels"), "w").write("\n".join(["-"] + labels) + "\n")
# The text read and written beside gp: the def list and print, and for gp
# the same sum as an expression read from a file and written to one.
i0 = lines.index("def l")
io = ["np = 1", "order t x y z w"] + lines[i0:i0 + len(terms) + 2] + ["print l", "end input"]
open(os.path.join(d, "textio"), "w").write("\n".join(io) + "\n")
gp = " + ".join("*".join([str(i * 7919 % 97 + 1)] + f) for i, f in enumerate(terms))
open(os.path.join(d, "l.gp"), "w").write("l = " + gp + ";\n")
open(os.path.join(d, "t.gp"), "w").write('read("l.gp"); write("l.out", l);\nquit\n')
print(len(terms), len(lines))
PY
}

# The instructions of every labelled dump: "label<TAB>count" lines.
costs() {
  python3 - "$1" <<'PY'
import glob, os, re, sys
d = sys.argv[1]
labels = open(os.path.join(d, "labels")).read().split("\n")[:-1]
files = sorted(glob.glob(os.path.join(d, "cg.out.*")), key=lambda f: int(f.rsplit(".", 1)[1]))
seen = {}
for k, f in enumerate(files):
    if k >= len(labels) or labels[k] == "-":
        continue
    for l in open(f):
        m = re.match(r"(summary|totals): *(\d+)", l)
        if m:
            label = labels[k]
            seen[label] = seen.get(label, 0) + int(m.group(2))
            break
for label, c in seen.items():
    print(f"{label}\t{c}")
PY
}

run_one() {
  local n=$1 d="$work/n$1"
  mkdir -p "$d"
  read -r terms nlines < <(make_script "$n" "$d")
  echo "$terms" > "$d/terms"
  [ "${INSTRUCTIONS:-1}" != 0 ] || return 0
  local cap=$((terms * 8 + 10000))
  (cd "$d" && valgrind --tool=callgrind --dump-before='zyp::readin*' \
     --dump-after='zyp::Flow zyp::(anonymous namespace)::step*' --callgrind-out-file="$d/cg.out" "$zyp" --threads 1 \
     --nterm "$cap" --ntot $((cap * 8)) --ninl $((nlines + 100)) --ninch $((nlines * 40 + 10000)) \
     -o "$d/zypout" zypin > /dev/null 2>&1) || { echo "N=$n: zypreal failed" >&2; exit 1; }
  costs "$d" > "$d/costs"
}

pids=()
for n in "${ns[@]}"; do
  run_one "$n" &
  pids+=($!)
  if [ ${#pids[@]} -ge "${JOBS:-2}" ]; then
    wait "${pids[0]}"
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p"; done

[ "${INSTRUCTIONS:-1}" = 0 ] || python3 - "$work" "${ns[@]}" <<'PY'
import math, os, sys
work, ns = sys.argv[1], sys.argv[2:]
rows, sizes = [], []
for n in ns:
    d = os.path.join(work, "n" + n)
    sizes.append(int(open(os.path.join(d, "terms")).read()))
    rows.append([l.split("\t") for l in open(os.path.join(d, "costs")).read().split("\n") if l])
labels = [r[0] for r in rows[0]]
print(f"{'command':16}" + "".join(f" | {'N=' + n + ' (' + str(t) + ')':>20} {'growth':>6}"
                                  for n, t in zip(ns, sizes)))
for i, label in enumerate(labels):
    line = f"{label:16}"
    for j in range(len(ns)):
        c = int(rows[j][i][1])
        g = "-"
        if j:
            p = int(rows[j - 1][i][1])
            g = f"{(c / p) ** (math.log(2) / math.log(sizes[j] / sizes[j - 1])):.2f}x"
        line += f" | {c:>20} {g:>6}"
    print(line)
PY

# Reading a sum from text and writing it, beside gp: zypreal's def list and
# print, gp's read of the sum as an expression and write. Wall time on a
# shared machine: a rough figure.
if command -v gp > /dev/null 2>&1 && [ "${PEERS:-1}" != 0 ]; then
  echo
  python3 - "$work" "$zyp" "${ns[@]}" <<'PY'
import os, subprocess, sys, time
work, zyp, ns = sys.argv[1], sys.argv[2], sys.argv[3:]
def best_of_three(d, argv):
    best = None
    for _ in range(3):
        t = time.perf_counter()
        p = subprocess.run(argv, cwd=d, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if p.returncode != 0:
            sys.exit(f"{argv[0]} ended with status {p.returncode} in {d}")
        t = time.perf_counter() - t
        best = t if best is None else min(best, t)
    return best
print(f"{'N':>4} {'terms':>8} | {'zyp_s':>9} {'gp_s':>9} {'zyp/gp':>7}")
for n in ns:
    d = os.path.join(work, "n" + n)
    terms = int(open(os.path.join(d, "terms")).read())
    lines = sum(1 for _ in open(os.path.join(d, "textio")))
    cap = terms * 8 + 10000
    tz = best_of_three(d, [zyp, "--threads", "1", "--nterm", str(cap), "--ntot", str(cap * 8),
                           "--ninl", str(lines + 100), "--ninch", str(lines * 40 + 10000),
                           "-o", "/dev/null", "textio"])
    tg = best_of_three(d, ["gp", "-q", "-s", "1G", "t.gp"])
    print(f"{n:>4} {terms:>8} | {tz:9.4f} {tg:9.4f} {tz / tg:7.2f}")
PY
fi
