#!/usr/bin/env bash
# Runs the libFuzzer targets (tests/fuzz/) and reports, per target, the
# executions, the coverage reached and every crash found.
#
#   scripts/fuzz.sh [--time SECONDS] [--jobs N] [--out DIR] [TARGET...]
#     --time SECONDS   how long each target runs (default 60)
#     --jobs N         targets fuzzed at once, one core each (default 5)
#     --out DIR        working corpora, logs and crash inputs (default: a new temp dir)
#     TARGET           setup, xboard, uci, config, rebel_book, polyglot_book, options (default: all)
#
# The fuzzers are built with clang, AddressSanitizer and UBSan in build/fuzz.
# Each starts from its committed corpus (tests/fuzz/TARGET/corpus), which it
# only reads; what it finds goes to DIR/TARGET/. A crash input belongs in the
# committed corpus once the fault is mended, so that the test suite replays it.
# Exit status: 0 when no target crashed, 1 when one did, 2 when nothing could run.
set -uo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" || exit 2

# Everything runs from main, at the bottom: bash has then read the whole file
# before it starts, so editing the script cannot upset a run in progress.
main() {
seconds=60
jobs=5
out=
targets=()
while (($#)); do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) print_help; exit 0 ;;
    -*) fail "unknown option $1" ;;
    *) targets+=("$1"); shift ;;
  esac
done
((${#targets[@]})) || targets=(setup xboard uci config rebel_book polyglot_book options)

build=$("$top/scripts/build.sh" fuzz) || fail "the fuzz build failed"
out=$(out_dir fuzz "$out") || exit 2

# A slow input (a search that never ends) is a fault too: 20 s per input.
run_target() {
  local target=$1 dir="$out/$1" extra=()
  # every Rebel probe replays the whole book: small books keep the target quick
  [[ "$target" == rebel_book ]] && extra=(-max_len=2048)
  mkdir -p "$dir/corpus" "$dir/artifacts"
  (cd "$dir" && "$build/fuzz_$target" "${extra[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$dir/corpus" "$top/tests/fuzz/$target/corpus" \
    > "$dir/log" 2>&1)
}

running=0
for target in "${targets[@]}"; do
  [[ -x "$build/fuzz_$target" ]] || fail "no target $target"
  run_target "$target" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-14s %12s %8s %8s %8s %8s\n' target executions exec/s coverage features crashes
for target in "${targets[@]}"; do
  dir="$out/$target"
  execs=$(grep -oE 'stat::number_of_executed_units: +[0-9]+' "$dir/log" | tail -n 1 | grep -oE '[0-9]+$')
  rate=$(grep -oE 'stat::average_exec_per_sec: +[0-9]+' "$dir/log" | tail -n 1 | grep -oE '[0-9]+$')
  last=$(grep -E '^#[0-9]+' "$dir/log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*$')
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*$')
  # libFuzzer also keeps slow inputs (slow-unit-*): listed, but no fault
  crashes=$(find "$dir/artifacts" -type f ! -name 'slow-unit-*' | wc -l)
  printf '%-14s %12s %8s %8s %8s %8s\n' "$target" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$crashes"
  if ((crashes > 0)) || grep -q 'ERROR: libFuzzer\|ERROR: AddressSanitizer\|runtime error' "$dir/log"; then
    status=1
    find "$dir/artifacts" -type f ! -name 'slow-unit-*' | sed 's/^/  crash input: /'
    grep -m 3 'ERROR:\|runtime error\|fuzz check failed' "$dir/log" | sed 's/^/  /'
  fi
  find "$dir/artifacts" -type f -name 'slow-unit-*' | sed 's/^/  slow input (no fault): /'
done
echo "logs, corpora and crash inputs: $out"
return $status
}

main "$@"; exit $?   # one line: bash has read the exit before main runs
