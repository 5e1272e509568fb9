#!/usr/bin/env bash
# Measures Kestrun's strength levels: at each rating, Kestrun with
# UCI_LimitStrength at that UCI_Elo against stockfish at the same UCI_Elo,
# then each level against the level below it, all by scripts/uci-match.py
# (10 s + 0.1 s unless told otherwise, colours alternating, openings from the
# book's PGN). Prints one line per match: the setting, the opponent, the games,
# wins/draws/losses, the score and the rating difference with its 95% margin.
#
#   scripts/calibrate-levels.sh [options]
#     --levels "A B C"   the ratings, lowest first (default "1350 1500 1600 1800")
#     --games N          games per match (default 60)
#     --parallel P       games side by side in each match (default 3)
#     --engine PATH      the Kestrun binary (default build/release/kestrun, built first)
#     --rundir DIR       Kestrun's working directory (default ./run for the release build, else
#                        ./run-KIND for build/KIND, laid out by prepare-rundir.sh)
#     --seed N           the openings of the first match; each match takes the next seed (default 1)
#     --out DIR          where each match keeps its transcripts (default: a new temp dir)
#     --steps-only       only the matches of each level against the one below
#     --anchor-only      only the matches against stockfish
#     any other option is passed on to every uci-match.py run (for example --tc 60 --inc 0.6)
#
# Exit status: 0 when Kestrun made no fault in any match, 1 when it did, 2 when
# a match could not be run.
set -uo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" || exit 2

main() {
levels="1350 1500 1600 1800"
games=60
parallel=3
engine=
rundir=
seed=1
out=
steps=1
anchor=1
extra=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --levels) levels=${2:?}; shift 2 ;;
    --games) games=${2:?}; shift 2 ;;
    --parallel) parallel=${2:?}; shift 2 ;;
    --engine) engine=${2:?}; shift 2 ;;
    --rundir) rundir=${2:?}; shift 2 ;;
    --seed) seed=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --steps-only) anchor=0; shift ;;
    --anchor-only) steps=0; shift ;;
    -h|--help) print_help; exit 0 ;;
    *) extra+=("$1"); shift ;;
  esac
done
engine=$(engine_path "$engine") || exit 2
rundir=$(rundir_path "$engine" "$rundir") || exit 2
out=$(out_dir levels "$out") || exit 2

read -r -a ratings <<<"$levels"
[[ "${#ratings[@]}" -ge 1 ]] || fail "no levels"
faults=0
printf '%-8s %-26s %5s %-10s %7s %s\n' setting opponent games W/D/L score "rating difference"
run_match() {   # name, Kestrun's rating, opponent description, then uci-match.py options
  local name=$1 rating=$2 who=$3
  shift 3
  local log="$out/$name.log"
  python3 "$top/scripts/uci-match.py" --games "$games" --parallel "$parallel" --engine "$engine" \
    --rundir "$rundir" --seed "$seed" --out "$out/$name" \
    --option UCI_LimitStrength=true --option "UCI_Elo=$rating" "$@" "${extra[@]}" >"$log" 2>&1
  local status=$?
  seed=$((seed + 1))
  [[ "$status" -le 1 ]] || fail "match $name could not be run (see $log)"
  [[ "$status" -eq 0 ]] || faults=1
  local score
  score=$(grep -o 'Score of .*: +[0-9]* =[0-9]* -[0-9]*' "$log" | grep -o '+[0-9]* =[0-9]* -[0-9]*$') ||
    fail "no score in $log"
  # the rating difference as uci-match.py works it out from the score
  local elo
  elo=$(grep -o 'Elo difference of Kestrun: .*' "$log" | sed 's/^Elo difference of Kestrun: //') ||
    fail "no rating difference in $log"
  # shellcheck disable=SC2086   # the three figures are words
  set -- $score
  local w=${1#+} d=${2#=} l=${3#-}
  awk -v w="$w" -v d="$d" -v l="$l" -v setting="$rating" -v who="$who" -v elo="$elo" 'BEGIN {
    n = w + d + l
    printf "%-8s %-26s %5d %-10s %6.1f%% %s\n", setting, who, n, w "/" d "/" l, 100 * (w + d / 2) / n, elo
  }'
  grep -q '^Kestrun faults: 0$' "$log" || echo "         faults: see $log"
}
if [[ "$anchor" -eq 1 ]]; then
  for r in "${ratings[@]}"; do
    run_match "anchor-$r" "$r" "stockfish UCI_Elo $r" --elo "$r"
  done
fi
if [[ "$steps" -eq 1 ]]; then
  for ((i = 1; i < ${#ratings[@]}; i++)); do
    below=${ratings[i - 1]}
    run_match "step-${ratings[i]}-$below" "${ratings[i]}" "Kestrun UCI_Elo $below" \
      --opponent "sh -c 'cd \"\$1\" && exec \"\$2\"' opponent $rundir $engine" \
      --opponent-name "Kestrun UCI_Elo $below" \
      --opponent-option UCI_LimitStrength=true --opponent-option "UCI_Elo=$below"
  done
fi
echo "transcripts and logs: $out"
exit "$faults"
}

main "$@"
