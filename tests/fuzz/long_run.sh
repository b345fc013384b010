#!/bin/bash
# A long run of one fuzz target on one core: fuzzes for SECONDS in all,
# starting again after each finding (the finding is kept in ART), and
# prints the executions it ran.
# Usage: tests/fuzz/long_run.sh TARGET CORPUS SECONDS [ART] [-- extra options]
set -u
target=$1 corpus=$2 total=$3 art=${4:-art}
shift 3; [ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$art" "$corpus"
end=$(( $(date +%s) + total ))
execs=0 findings=0
while :; do
  left=$(( end - $(date +%s) ))
  [ "$left" -le 0 ] && break
  log=$(mktemp)
  "$target" -max_len=4000 -timeout=5 -rss_limit_mb=2048 -max_total_time="$left" \
      -print_final_stats=1 -dict="$root/tests/fuzz/zyp.dict" -artifact_prefix="$art/" \
      "$@" "$corpus" > "$log" 2>&1
  rc=$?
  n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  [ -z "$n" ] && n=$(grep -o '^#[0-9]*' "$log" | tr -d '#' | tail -1)
  execs=$(( execs + ${n:-0} ))
  if [ "$rc" -ne 0 ]; then
    findings=$(( findings + 1 ))
    cp "$log" "$art/log-$findings.txt"
    grep -m1 -E 'ERROR|SUMMARY|store check|output|fatal' "$log" | sed "s/^/finding $findings: /"
    # A finding among the inputs of the corpus would stop every later
    # start at once: take it out of the corpus (it stays in ART).
    unit=$(grep -o "Test unit written to [^ ]*" "$log" | tail -1 | sed 's/.* //')
    if [ -n "$unit" ] && [ -f "$unit" ]; then
      sum=$(sha1sum < "$unit" | cut -c1-40)
      find "$corpus" -type f -exec sha1sum {} + | awk -v s="$sum" '$1 == s {print $2}' | xargs -r rm -f
    fi
  fi
  rm -f "$log"
done
echo "$(basename "$target"): $execs executions in $total s, $findings findings (in $art)"
