#!/usr/bin/env bash
# Parallel search speed: the 25 positions of the console's test, each searched
# for a fixed time (an st budget, so a search may also end at half of it when
# its score holds) with 1, 2, 4 and 8 threads. Prints, per thread count, the
# depth of the last iteration reached (mean over the positions), the nodes per
# second of all threads together and their ratio to one thread.
# Usage: scripts/bench-threads.sh [MS_PER_POSITION] [THREAD_COUNTS...]
#        (default 1000 ms; 1 2 4 8)
# Builds the release binary first. The machine should be otherwise idle: a
# thread count above the free cores measures the load, not the search.
# Exit status: 0 when the benchmark ran, non-zero when the build or the tool failed.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
answer_help "$@"
ms=${1:-1000}
shift || true
counts=("$@")
((${#counts[@]})) || counts=(1 2 4 8)
dir=$("$top/scripts/build.sh" release)
make_scratch

echo "== $ms ms a position, 25 positions; load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
printf "%8s %12s %14s %10s %10s\n" threads "mean depth" "nodes/s" speed-up "time s"
base=
for n in "${counts[@]}"; do
  "$dir/kestrun-tool" search --threads "$n" --time "$ms" 64 test >"$work/out.$n"
  # The last thinking line of a position is its deepest pass; "nodes N time MS" closes it.
  read -r depth nps seconds < <(awk '
    $1 ~ /^[0-9]+$/ && NF >= 4 { last = $1 }
    /^nodes / { depths += last; positions++; nodes += $2; ms += $4; last = 0 }
    END { printf "%.2f %.0f %.2f\n", depths / positions, ms ? nodes * 1000 / ms : 0, ms / 1000 }' "$work/out.$n")
  [[ -n "$base" ]] || base=$nps
  printf "%8s %12s %14s %10s %10s\n" "$n" "$depth" "$nps" "$(awk -v a="$nps" -v b="$base" 'BEGIN { printf "%.2f", b ? a / b : 0 }')" "$seconds"
done
