#!/usr/bin/env bash
# A long unattended run of Kestrun against several Debian engines, in legs:
# under the real xboard GUI (headless) through scripts/match.sh, and over UCI
# through scripts/uci-match.py, which keeps the clocks itself and sends them
# with every go. Games from book openings and from setboard positions, a
# share of Chess960, pondering in part, and a part with the sanitized engine.
# Reports the games, the results by opponent, the lowest clock Kestrun had at
# a move in each leg, and every fault the legs found (illegal move, crash,
# sanitizer report or other output on stderr, time forfeit, no answer,
# unanswered ping, false result claim, missing game).
#
#   scripts/soak.sh [--games N] [--parallel P] [--tc TIME] [--inc SECONDS] [--out DIR] [--seed N] [--legs A,B]
#     --games N      games in all (default 200), shared among the legs below
#     --legs A,B     only the legs named (their share of N games each)
#     --parallel P   games side by side in each leg (default 4)
#     --tc, --inc    clock of every game (default 0:10 and 0.1, as match.sh)
#     --out DIR      where each leg keeps its games and logs (default: a new temp dir)
#     --seed N       choice of openings and positions, each leg its own from N (default: from the clock)
#
# Legs, by share of the games. Under xboard: fairymax from book 10%, phalanx
# pondering 8%, sjaakii Chess960 7%, stockfish (polyglot) Chess960 3%, sjeng
# from setboard positions 5%, hoichess from book 5%, stockfish from setboard
# positions 2%, sanitized Kestrun against fairymax 5% and pondering against
# phalanx 5%. Over UCI: stockfish at UCI_Elo 1500 12%, pondering at UCI_Elo
# 2000 13%, stockfish at full strength pondering 12%, sanitized Kestrun
# against stockfish at UCI_Elo 1500 8% and pondering 5%.
# Exit status: 0 when Kestrun made no fault, 1 when it did, 2 when a leg could not run.
set -uo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" || exit 2

main() {
games=200
parallel=4
tc=0:10
inc=0.1
out=
seed=$(date +%s)
only=
while (($#)); do
  case "$1" in
    --games) games=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    --tc) tc=$2; shift 2 ;;
    --inc) inc=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --legs) only=",$2,"; shift 2 ;;
    -h|--help) print_help; exit 0 ;;
    *) fail "unknown option $1" ;;
  esac
done
[[ "$games" =~ ^[0-9]+$ && "$games" -ge 10 ]] || fail "--games needs a number of at least 10"

"$top/scripts/install-deps.sh" || exit 2
out=$(out_dir soak "$out") || exit 2
release=$("$top/scripts/build.sh" release 2>"$out/build.log") || fail "build failed, see $out/build.log"
sanitize=$("$top/scripts/build.sh" sanitize 2>>"$out/build.log") || fail "build failed, see $out/build.log"
# Start positions for the setboard legs: the opening positions of the test
# data in which the side to move has a move (the list also holds the mates
# some openings are named after, and xboard plays no game from those).
fens="$out/starts.fen"
: > "$fens"
while read -r fen; do
  [[ -n "$fen" ]] || continue
  "$release/kestrun-tool" search 1 "$fen" 2>/dev/null | grep -q '^nodes 0 ' || echo "$fen" >> "$fens"
  (($(wc -l < "$fens") >= games)) && break
done < "$top/tests/data/openings.fen"

# UCI games are timed in seconds: 0:10 is 10, 1:30 is 90, 2 is 120.
if [[ "$tc" == *:* ]]; then uci_tc=$((10#${tc%%:*} * 60 + 10#${tc#*:})); else uci_tc=$((tc * 60)); fi

# name, percent of the games, engine build, runner (match.sh or uci-match.py), its options
legs=(
  "fairymax-book|10|$release|match.sh|--opponent fairymax"
  "phalanx-ponder|8|$release|match.sh|--opponent phalanx --ponder"
  "sjaakii-960|7|$release|match.sh|--opponent sjaakii --variant fischerandom"
  "stockfish-960|3|$release|match.sh|--opponent stockfish --variant fischerandom"
  "sjeng-setboard|5|$release|match.sh|--opponent sjeng --fens $fens"
  "hoichess-book|5|$release|match.sh|--opponent hoichess"
  "stockfish-setboard|2|$release|match.sh|--opponent stockfish --fens $fens"
  "sanitized-fairymax|5|$sanitize|match.sh|--opponent fairymax"
  "sanitized-phalanx-ponder|5|$sanitize|match.sh|--opponent phalanx --ponder"
  "uci-stockfish-1500|12|$release|uci-match.py|--elo 1500"
  "uci-stockfish-2000-ponder|13|$release|uci-match.py|--elo 2000 --ponder"
  "uci-stockfish-ponder|12|$release|uci-match.py|--ponder"
  "uci-sanitized-stockfish-1500|8|$sanitize|uci-match.py|--elo 1500"
  "uci-sanitized-stockfish-1500-ponder|5|$sanitize|uci-match.py|--elo 1500 --ponder"
)

echo "Soak: $games games, $tc + $inc s, $parallel at a time; logs in $out"
total=0 faults=0 failed_legs=0
summary="$out/summary.txt"
: > "$summary"
for leg in "${legs[@]}"; do
  IFS='|' read -r name share build runner options <<<"$leg"
  [[ -z "$only" || "$only" == *",$name,"* ]] || continue
  n=$((games * share / 100))
  ((n >= 2)) || n=2
  total=$((total + n))
  clock=(--tc "$tc" --inc "$inc")
  [[ "$runner" == uci-match.py ]] && clock=(--tc "$uci_tc" --inc "$inc")
  # shellcheck disable=SC2086   # the options are words by design
  "$top/scripts/$runner" $options --games "$n" --parallel "$parallel" "${clock[@]}" \
    --engine "$build/kestrun" --seed "$((seed + total))" --out "$out/$name" > "$out/$name.log" 2>&1
  status=$?
  score=$(grep '^Score of' "$out/$name.log" | tail -n 1)
  leg_faults=$(grep -o '^Kestrun faults: [0-9]*' "$out/$name.log" | grep -o '[0-9]*$')
  if [[ $status -eq 2 || -z "$leg_faults" ]]; then
    echo "$name: could not run (see $out/$name.log)" | tee -a "$summary"
    failed_legs=$((failed_legs + 1))
    continue
  fi
  faults=$((faults + leg_faults))
  lowest=$(grep -o '^Lowest clock of Kestrun at a move: [-0-9.]* s' "$out/$name.log" | grep -o '[-0-9.]* s$')
  printf '%-36s %s; faults %s; lowest clock at a move %s\n' "$name" "${score#Score of }" "$leg_faults" \
    "${lowest:-unknown}" | tee -a "$summary"
  grep -E '^(FAULT|opponent fault)' "$out/$name.log" | sed 's/^/    /' | tee -a "$summary"
done
echo "games planned $total; Kestrun faults: $faults; legs that could not run: $failed_legs" | tee -a "$summary"
((failed_legs == 0)) || return 2
((faults == 0)) || return 1
return 0
}

main "$@"; exit $?
