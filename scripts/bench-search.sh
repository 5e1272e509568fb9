#!/usr/bin/env bash
# Search speed: the console's bench (nodes per second; it runs until its own
# stop rule, several minutes) and the time fixed-depth searches take to finish
# depths 8, 10 and 12 on the 25 positions of the console's test.
# Usage: scripts/bench-search.sh [--no-bench] [MAX_DEPTH]   (MAX_DEPTH default 12)
# Builds the release binary first. The machine should be otherwise idle.
# Exit status: 0 when the benchmark ran, non-zero when the build or the tool failed.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
answer_help "$@"
run_bench=1
if [[ "${1:-}" == --no-bench ]]; then run_bench=0; shift; fi
max_depth=${1:-12}
dir=$("$top/scripts/build.sh" release)
make_scratch

echo "== fixed-depth searches (sd $max_depth) of the 25 test positions"
"$dir/kestrun-tool" search "$max_depth" test >"$work/test.out"
# The last thinking line of an iteration is printed when it is finished; its
# third field is the time in centiseconds since the search started.
awk -v max="$max_depth" '
  /^position / { pos = $2; next }
  /^nodes / { nodes += $2; next }
  $1 ~ /^[0-9]+$/ && NF >= 4 && $5 != "searching..." { done[pos, $1] = $3 * 10 }
  END {
    for (d = 8; d <= max; d += 2) {
      total = 0; missing = 0
      for (p = 1; p <= 25; p++) {
        if ((p, d) in done) total += done[p, d]; else missing++
      }
      printf "depth %2d reached in %8.2f s over 25 positions%s\n", d, total / 1000.0,
                   missing ? sprintf(" (%d positions never finished it)", missing) : ""
    }
    printf "nodes of the whole run: %.0f\n", nodes
  }' "$work/test.out"

if ((run_bench)); then
  echo "== bench"
  (cd "$work" && printf 'bench\n\nquit\n' | "$dir/kestrun" >bench.out)
  grep -E '^(Time|Nodes|Nodes per second):' "$work/bench.out"
  awk '$1 ~ /^[0-9]+$/ && $2 >= 32512 && !seen { seen = 1
    printf "first mate score: iteration %s, score %s, %.2f s, %s nodes\n", $1, $2, $3 / 100.0, $4 }
    END { if (!seen) print "no mate score shown" }' "$work/bench.out"
fi
