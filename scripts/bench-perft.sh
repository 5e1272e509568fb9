#!/usr/bin/env bash
# Move-generation speed: leaves per second of kestrun's perft on the start
# position (depth 6) and Kiwipete (depth 5), with sjeng's own perft on the same
# positions in the same run as the target (ratio kestrun/sjeng, target >= 1.5)
# and stockfish's perft for reference (a generator of legal moves only, which
# counts the last ply by the length of its list).
# Then both engines' whole processes against each other: kestrun-tool perft 6
# and stockfish's go perft 6 from the start position, each less its own
# start-up (a run that sets up the position, or only quits: stockfish loads
# its network at start), median of RUNS alternating runs pinned to one core
# (target: kestrun at least as fast).
# Usage: scripts/bench-perft.sh [--pgo] [--suites] [--rounds N] [--runs N] [--core C]
#   --pgo       measure the profile-guided build (scripts/build-pgo.sh) instead of build/release
#   --suites    also run every position of the perft suites to the deepest depth
#               they list (depth 5 or 6; under a minute) and check every count
#   --rounds N  time every run N times, kestrun and sjeng in turn, and keep
#               each one's best (default 3), so that a burst of load on a
#               shared machine does not decide the ratio
#   --runs N    whole-process runs of each program against stockfish (default 7)
#   --core C    the core those runs are pinned to (default the last one)
# Figures vary with the machine's load: compare the ratios of one run.
# Exit status: 0 when every count is right, 1 when --suites found a wrong one,
# 2 when the options are wrong.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
use_pgo=0
suites=0
rounds=3
runs=7
core=$(($(nproc) - 1))
while (($#)); do
  case "$1" in
    --pgo) use_pgo=1 ;;
    --suites) suites=1 ;;
    --rounds)
      rounds=${2:-}
      shift
      positive "$rounds" || { echo "--rounds needs a positive number" >&2; exit 2; }
      ;;
    --runs | --core)
      [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "$1 needs a number" >&2; exit 2; }
      if [[ "$1" == --runs ]]; then runs=$2; else core=$2; fi
      shift
      ;;
    -h | --help) print_help; exit 0 ;;
    *) echo "usage: $0 [--pgo] [--suites] [--rounds N] [--runs N] [--core C]" >&2; exit 2 ;;
  esac
  shift
done
if ((use_pgo)); then
  dir=$("$top/scripts/build-pgo.sh")
else
  dir=$("$top/scripts/build.sh" release)
fi
tool="$dir/kestrun-tool"
sjeng=/usr/games/sjeng
stockfish=/usr/games/stockfish

START="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWIPETE="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

now() { date +%s.%N; }
rate() { awk -v n="$1" -v t="$2" 'BEGIN { printf "%.1f", (t > 0 ? n / t / 1e6 : 0) }'; }

# kestrun: divide runs exactly the one depth; its last line is the total
kestrun_perft() {   # depth fen -> "leaves seconds"
  local t0 t1 leaves
  t0=$(now)
  leaves=$("$tool" divide "$1" "$2" | tail -1)
  t1=$(now)
  echo "$leaves $(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"
}

# sjeng in xboard mode reports the leaves and the time of the perft itself
sjeng_perft() {   # depth fen -> "leaves seconds"
  printf 'xboard\nsetboard %s\nperft %s\nquit\n' "$2" "$1" | "$sjeng" 2>/dev/null |
    awk '/^Raw nodes for depth/ { n = $NF } /^Time :/ { t = $3 } END { print n, t }'
}

stockfish_perft() {   # depth fen -> "leaves seconds"
  local t0 t1 leaves
  t0=$(now)
  leaves=$(printf 'position fen %s\ngo perft %s\nquit\n' "$2" "$1" | "$stockfish" 2>/dev/null |
    awk '/^Nodes searched:/ { print $3 }')
  t1=$(now)
  echo "$leaves $(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"
}

report() {   # engine name depth expected "leaves seconds"
  local leaves secs
  read -r leaves secs <<<"$5"
  local mark=""
  [[ "$leaves" == "$4" ]] || mark="  (WRONG COUNT, expected $4)"
  printf "%-10s %-15s perft %d: %10s leaves in %6.2f s = %6s M leaves/s%s\n" \
    "$1" "$2" "$3" "$leaves" "$secs" "$(rate "$leaves" "$secs")" "$mark"
}

# of two "leaves seconds" results the faster one (an empty one loses)
best() {
  if [[ -z "$1" ]]; then echo "$2"; return; fi
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); print (y[2] != "" && y[2] < x[2]) ? b : a }'
}

echo "== perft speed ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg), best of $rounds)"
k_start="" k_kiwi="" s_start="" s_kiwi=""
for _ in $(seq "$rounds"); do
  k_start=$(best "$k_start" "$(kestrun_perft 6 "$START")")
  [[ -x "$sjeng" ]] && s_start=$(best "$s_start" "$(sjeng_perft 6 "$START")")
  k_kiwi=$(best "$k_kiwi" "$(kestrun_perft 5 "$KIWIPETE")")
  [[ -x "$sjeng" ]] && s_kiwi=$(best "$s_kiwi" "$(sjeng_perft 5 "$KIWIPETE")")
done
report kestrun "start position" 6 119060324 "$k_start"
report kestrun Kiwipete 5 193690690 "$k_kiwi"
if [[ -x "$sjeng" ]]; then
  report sjeng "start position" 6 119060324 "$s_start"
  report sjeng Kiwipete 5 193690690 "$s_kiwi"
else
  echo "sjeng is not installed (scripts/install-deps.sh installs scripts/packages.d/bench.txt)"
fi
if [[ -x "$stockfish" ]]; then
  report stockfish "start position" 6 119060324 "$(stockfish_perft 6 "$START")"
  report stockfish Kiwipete 5 193690690 "$(stockfish_perft 5 "$KIWIPETE")"
  echo "(stockfish generates legal moves only and counts the last ply by their number: reference only)"
fi
if [[ -x "$sjeng" ]]; then
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    if (x[2] > 0 && y[2] > 0) printf "%.2f", (x[1] / x[2]) / (y[1] / y[2]); else print "n/a" }'; }
  echo "ratio kestrun/sjeng, start position perft 6: $(ratio "$k_start" "$s_start")  (target >= 1.5)"
  echo "ratio kestrun/sjeng, Kiwipete perft 5:       $(ratio "$k_kiwi" "$s_kiwi")"
fi

# Whole processes, pinned to one core when taskset is there: "seconds" of one run.
pinned() { if command -v taskset >/dev/null; then taskset -c "$core" "$@"; else "$@"; fi; }
seconds_of() {   # command... (its input from the caller)
  local t0
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  awk -v a="$t0" -v b="$(date +%s%N)" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'
}
if [[ -x "$stockfish" ]]; then
  echo "== whole processes less their start-up, median of $runs alternating runs on core $core (load $(cut -d' ' -f1 /proc/loadavg))"
  k_runs=() k_starts=() s_runs=() s_starts=()
  for _ in $(seq "$runs"); do
    k_runs+=("$(seconds_of pinned "$tool" perft 6 "$START")")
    k_starts+=("$(seconds_of pinned "$tool" key "$START")")
    s_runs+=("$(printf 'go perft 6\nquit\n' | seconds_of pinned "$stockfish")")
    s_starts+=("$(printf 'quit\n' | seconds_of pinned "$stockfish")")
  done
  k_net=$(awk -v a="$(printf '%s\n' "${k_runs[@]}" | median 4)" -v b="$(printf '%s\n' "${k_starts[@]}" | median 4)" 'BEGIN { printf "%.4f", a - b }')
  s_net=$(awk -v a="$(printf '%s\n' "${s_runs[@]}" | median 4)" -v b="$(printf '%s\n' "${s_starts[@]}" | median 4)" 'BEGIN { printf "%.4f", a - b }')
  echo "kestrun-tool perft 6 (depths 1 to 6): runs ${k_runs[*]}; start-up ${k_starts[*]}; net $k_net s"
  echo "stockfish go perft 6:                 runs ${s_runs[*]}; start-up ${s_starts[*]}; net $s_net s"
  echo "ratio stockfish/kestrun: $(awk -v k="$k_net" -v s="$s_net" 'BEGIN { printf (k > 0 ? "%.2f" : "n/a"), s / k }')  (target >= 1)"
fi

if ((suites)); then
  echo "== perft suites at their deepest listed depth"
  data="$top/tests/data/perft"
  positions=0
  wrong=0
  t0=$(now)
  for entry in standard.epd:normal chess960-shredder.epd:fischerandom chess960-xfen.epd:fischerandom; do
    file=${entry%%:*}
    variant=${entry##*:}
    while IFS= read -r line; do
      case "$line" in "#"* | "") continue ;; esac
      fen=${line%%;*}
      fen=${fen%"${fen##*[! ]}"}   # without the blanks before the first count
      counts=${line#*;}
      depth=$(echo "$counts" | awk -F';' '{ n = split($NF, a, " "); sub("D", "", a[1]); print a[1] }')
      got=$("$tool" perft "$depth" --variant "$variant" "$fen" | awk '{ printf ";D%s %s ", $1, $2 }')
      want=$(echo ";$counts" | sed 's/ *; */ ;/g; s/^ *//')
      positions=$((positions + 1))
      # compared word by word, so that blanks do not matter
      read -ra got_words <<<"$got"
      read -ra want_words <<<"$want"
      if [[ "${got_words[*]}" != "${want_words[*]}" ]]; then
        wrong=$((wrong + 1))
        echo "MISMATCH ($file): $fen"
        echo "   got  $got"
        echo "   want $want"
      fi
    done <"$data/$file"
  done
  t1=$(now)
  printf "%d positions, %d wrong, %.1f s\n" "$positions" "$wrong" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"
  ((wrong == 0)) || exit 1
fi
