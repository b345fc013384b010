#!/bin/bash
# A long run of one fuzz target: fuzzes for SECONDS in all and prints the
# executions it ran.
# Usage: tests/fuzz/long_run.sh [-j JOBS] TARGET CORPUS SECONDS [ART] [-- extra options]
# With -j 1 (the default) one worker on one core starts again after each
# finding (the finding is kept in ART). With -j N (N > 1, or 0 for every
# core the process may use) libFuzzer's fork mode runs N workers on one
# shared corpus and goes on past findings, keeping each in ART.
set -u
jobs=1
if [ "${1:-}" = "-j" ]; then jobs=$2; shift 2; fi
[ "$jobs" = 0 ] && jobs=$(nproc)
target=$1 corpus=$2 total=$3 art=${4:-art}
shift 3; [ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$art" "$corpus"
common=(-max_len=4000 -timeout=5 -rss_limit_mb=2048 -dict="$root/tests/fuzz/zyp.dict"
        -artifact_prefix="$art/")

if [ "$jobs" -gt 1 ]; then
  log=$(mktemp)
  "$target" "${common[@]}" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$total" "$@" "$corpus" > "$log" 2>&1
  # The parent's progress lines read "#EXECS: cov: C ft: F corp: N exec/s R ...".
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
  execs=$(echo "$last" | sed -E 's/^#([0-9]+):.*/\1/')
  cov=$(echo "$last" | sed -E 's/.* cov: ([0-9]+).*/\1/')
  ft=$(echo "$last" | sed -E 's/.* ft: ([0-9]+).*/\1/')
  found=$(find "$art" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
      -o -name 'oom-*' \) | wc -l)
  cp "$log" "$art/fork-log.txt"
  rm -f "$log"
  echo "$(basename "$target"): ${execs:-0} executions in $total s on $jobs workers" \
       "($(( ${execs:-0} / total )) a second), coverage $cov edges, $ft features," \
       "$found findings (in $art)"
  exit 0
fi

end=$(( $(date +%s) + total ))
execs=0 findings=0
while :; do
  left=$(( end - $(date +%s) ))
  [ "$left" -le 0 ] && break
  log=$(mktemp)
  "$target" "${common[@]}" -max_total_time="$left" -print_final_stats=1 \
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
