#!/usr/bin/env bash
# A differential fuzz campaign of a script harness: each input runs on our
# script library and on the library as Debian ships it (fuzz/README.md).
#
#   scripts/fuzz-differential.sh run <harness> <minutes> [workers] [folder]
#   scripts/fuzz-differential.sh replay <harness> <file>...
#   scripts/fuzz-differential.sh counts <folder>
#
# <harness> is script_program or script. "run" works in <folder> (default
# /tmp/velk-fuzz/diff-<harness>): corpus/ (seeded from fuzz/corpus/<harness>),
# findings as crash-/leak-/timeout-/differ-<hash> in findings/, the oracle's
# counts in stats/, libFuzzer's log in fuzz.log; it ends with the sums.
# "replay" runs files on both libraries and prints each side's outcome.
# Needs the fuzz build (cmake --preset fuzz) with the shipped library
# (scripts/install-deps.sh --shipped).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELK_FUZZ_BUILD:-$ROOT/build/fuzz}"
fail() { echo "fuzz-differential: $*" >&2; exit 1; }

harness_paths() {
  case "$1" in
    script_program|script) ;;
    *) fail "no differential harness $1 (script_program, script)" ;;
  esac
  OURS="$BUILD/fuzz/fuzz_$1"
  SHIPPED="$BUILD/shipped/fuzz_$1_shipped"
  [ -x "$OURS" ] || fail "$OURS is not built: cmake --build --preset fuzz --target fuzz_$1"
  [ -x "$SHIPPED" ] || fail "$SHIPPED is not built: scripts/install-deps.sh --shipped, cmake --preset fuzz, then build fuzz_$1_shipped"
}

counts() {
  local folder="$1"
  [ -d "$folder/stats" ] || fail "no counts in $folder/stats"
  cat "$folder"/stats/*.txt 2>/dev/null | awk '{ sum[$1] += $2; if (!($1 in order)) { order[$1] = n++; names[n - 1] = $1 } }
    END { for (i = 0; i < n; i++) printf "%s %d\n", names[i], sum[names[i]] }'
  for kind in crash leak timeout differ; do
    printf '%s_files %d\n' "$kind" "$(find "$folder/findings" -maxdepth 1 -name "$kind-*" ! -name '*.txt' 2>/dev/null | wc -l)"
  done
}

case "${1:-}" in
  run)
    [ $# -ge 3 ] || fail "usage: $0 run <harness> <minutes> [workers] [folder]"
    harness_paths "$2"
    minutes="$3"
    workers="${4:-2}"
    folder="${5:-/tmp/velk-fuzz/diff-$2}"
    mkdir -p "$folder/corpus" "$folder/findings" "$folder/stats"
    cp -n "$ROOT/fuzz/corpus/$2"/* "$folder/corpus/" 2>/dev/null || true
    max_len=4096
    [ "$2" = script ] && max_len=16384
    echo "fuzz-differential: $2, $workers workers, $minutes minutes, in $folder"
    start=$(date +%s)
    (cd "$folder/findings" && \
      VELK_FUZZ_SHIPPED="$SHIPPED" VELK_FUZZ_ORACLE_STATS="$folder/stats" VELK_FUZZ_ORACLE_DIFF="${VELK_FUZZ_ORACLE_DIFF:-log}" \
      ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" nice -n 10 "$OURS" "$folder/corpus" \
        -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time=$((minutes * 60)) \
        -max_len=$max_len -timeout=30 -rss_limit_mb=4096 -print_final_stats=1) >"$folder/fuzz.log" 2>&1 || true
    echo "seconds $(( $(date +%s) - start ))"
    grep -E "^#[0-9]+.*(cov|ft):" "$folder/fuzz.log" | tail -n1 || true
    counts "$folder"
    ;;
  replay)
    [ $# -ge 3 ] || fail "usage: $0 replay <harness> <file>..."
    harness_paths "$2"
    shift 2
    for f in "$@"; do
      echo "== $f"
      echo "-- shipped"
      "$SHIPPED" "$f" 2>&1 | tail -n +2 || echo "(the shipped side ended abnormally: $?)"
      echo "-- ours (with the oracle)"
      VELK_FUZZ_SHIPPED="$SHIPPED" VELK_FUZZ_ORACLE_DIFF=log "$OURS" -runs=1 "$f" 2>&1 | grep -vE "^(INFO|MERGE|#|Running|Executed|\*\*\*)" || true
    done
    ;;
  counts)
    [ $# -ge 2 ] || fail "usage: $0 counts <folder>"
    counts "$2"
    ;;
  *)
    fail "usage: $0 run|replay|counts ..."
    ;;
esac
