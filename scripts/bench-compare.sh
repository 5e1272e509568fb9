#!/usr/bin/env bash
# Speed of two commits side by side, node for node: builds OLD and NEW (each
# from its own copy of the tree, with that commit's scripts/build.sh), then
# runs perft 6 from the start position, kestrun-tool search 9 test and the
# console's bench up to a fixed iteration, the two binaries in turn, RUNS times
# each. Prints for every benchmark both node counts (which must be equal) and
# the median times and their ratio OLD/NEW (above 1: NEW is faster).
# Usage: scripts/bench-compare.sh [--runs N] [--bench-depth D] [--core C] [--keep] OLD NEW
#   --runs N         runs of each benchmark and binary (default 5)
#   --bench-depth D  the bench counts up to the end of iteration D (default 16):
#                    its own time limit would end it after many minutes, at a
#                    node count that differs from run to run
#   --core C         pin every run to core C (taskset), so that the two binaries
#                    meet the same core and caches
#   --keep           keep the two build trees (their folder is printed)
# The machine's load moves the times: compare the ratios of one run, never
# figures of two.
# Exit status: 0 when every node count agrees, 1 when one differs, 2 when a
# commit is unknown or does not build.
# shellcheck disable=SC2317 # the benchmark functions are called through compare, by name
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
runs=5
bench_depth=16
keep=0
core=""
usage() { echo "usage: $0 [--runs N] [--bench-depth D] [--core C] [--keep] OLD NEW" >&2; exit 2; }
while (($#)); do
  case "$1" in
    --runs) runs=${2:-}; shift; positive "$runs" || usage ;;
    --bench-depth) bench_depth=${2:-}; shift; positive "$bench_depth" || usage ;;
    --core) core=${2:-}; shift; [[ "$core" =~ ^[0-9]+$ ]] || usage ;;
    --keep) keep=1 ;;
    -h | --help) print_help; exit 0 ;;
    -*) usage ;;
    *) break ;;
  esac
  shift
done
(($# == 2)) || usage
old=$(git -C "$top" rev-parse --verify --quiet "$1^{commit}") || { echo "no such commit: $1" >&2; exit 2; }
new=$(git -C "$top" rev-parse --verify --quiet "$2^{commit}") || { echo "no such commit: $2" >&2; exit 2; }

if ((keep)); then
  work=$(mktemp -d)
  echo "build trees in $work"
else
  make_scratch
fi

# label commit -> the build directory, on stdout
build_commit() {
  mkdir -p "$work/$1"
  git -C "$top" archive "$2" | tar -x -C "$work/$1"
  "$work/$1/scripts/build.sh" release 2>"$work/$1.build.log" | tail -1
}
echo "== building OLD $(git -C "$top" log -1 --format='%h %s' "$old" | cut -c1-70)"
old_dir=$(build_commit old "$old") || { echo "OLD does not build: $work/old.build.log" >&2; exit 2; }
echo "== building NEW $(git -C "$top" log -1 --format='%h %s' "$new" | cut -c1-70)"
new_dir=$(build_commit new "$new") || { echo "NEW does not build: $work/new.build.log" >&2; exit 2; }

now_ns() { date +%s%N; }
# a command on the chosen core, or wherever the system puts it
pinned() { if [[ -n "$core" ]]; then taskset -c "$core" "$@"; else "$@"; fi; }
seconds_since() { awk -v a="$1" -v b="$(now_ns)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

START="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

# Each benchmark: DIR -> "NODES SECONDS"
perft_run() {
  local t0 leaves
  t0=$(now_ns)
  leaves=$(pinned "$1/kestrun-tool" perft 6 "$START" | awk '$1 == 6 { print $2 }')
  echo "$leaves $(seconds_since "$t0")"
}

search_run() {
  local t0 nodes
  t0=$(now_ns)
  nodes=$(pinned "$1/kestrun-tool" search 9 test | awk '$1 == "nodes" { n += $2 } END { print n + 0 }')
  echo "$nodes $(seconds_since "$t0")"
}

# The console's bench in a folder of its own (it may read or write files
# there), stopped once the first thinking line past iteration bench_depth
# shows that iteration is over. Nodes and time are those of the last line of
# that iteration, as the engine printed them (its time in centiseconds).
bench_run() {
  local run_dir="$work/bench-run" out pid i engine
  rm -rf "$run_dir"
  mkdir -p "$run_dir"
  out="$run_dir/out"
  # the input stays open (a pipe the script holds) until the engine is stopped
  mkfifo "$run_dir/in"
  engine=("$1/kestrun")
  [[ -n "$core" ]] && engine=(taskset -c "$core" "$1/kestrun")   # taskset becomes the engine: the same process
  (cd "$run_dir" && exec "${engine[@]}" <"$run_dir/in" >"$out" 2>&1) &
  pid=$!
  exec 3>"$run_dir/in"
  printf 'bench\n' >&3
  for ((i = 0; i < 36000; i++)); do
    if awk -v d="$bench_depth" '$1 ~ /^[0-9]+$/ && NF >= 4 && $1 > d { found = 1 } END { exit !found }' "$out" ||
      grep -q '^Nodes:' "$out" || ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.05
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exec 3>&-
  awk -v d="$bench_depth" '$1 ~ /^[0-9]+$/ && NF >= 4 && $1 == d { n = $4; t = $3 }
    END { if (n == "") print "none 0"; else printf "%s %.2f\n", n, t / 100 }' "$out"
}

mismatch=0
compare() {   # name function
  local name=$1 fn=$2 o n old_nodes="" new_nodes="" old_times=() new_times=() r
  for ((r = 1; r <= runs; r++)); do
    read -r o_nodes o_time <<<"$($fn "$old_dir")"
    read -r n_nodes n_time <<<"$($fn "$new_dir")"
    old_times+=("$o_time")
    new_times+=("$n_time")
    [[ -z "$old_nodes" ]] && old_nodes=$o_nodes
    [[ -z "$new_nodes" ]] && new_nodes=$n_nodes
    # every run of one binary must count the same too
    if [[ "$o_nodes" != "$old_nodes" || "$n_nodes" != "$new_nodes" ]]; then
      old_nodes="varies"
      new_nodes="varies"
    fi
  done
  o=$(printf '%s\n' "${old_times[@]}" | median 3)
  n=$(printf '%s\n' "${new_times[@]}" | median 3)
  local mark="equal"
  if [[ "$old_nodes" != "$new_nodes" || "$old_nodes" == varies || "$old_nodes" == none ]]; then
    mark="DIFFERENT"
    mismatch=1
  fi
  printf "%-22s nodes OLD %12s NEW %12s (%s)  median s OLD %7s NEW %7s  OLD/NEW %s\n" "$name" "$old_nodes" \
    "$new_nodes" "$mark" "$o" "$n" "$(awk -v a="$o" -v b="$n" 'BEGIN { printf (b > 0 ? "%.3f" : "n/a"), a / b }')"
  echo "    OLD runs: ${old_times[*]}"
  echo "    NEW runs: ${new_times[*]}"
}

echo "== $runs runs each, OLD and NEW in turn ($(nproc) cores${core:+, pinned to core $core}, load $(cut -d' ' -f1 /proc/loadavg))"
compare "perft 6 (start)" perft_run
compare "search 9 test" search_run
compare "bench to depth $bench_depth" bench_run
exit "$mismatch"
