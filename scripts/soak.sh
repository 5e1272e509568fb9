#!/usr/bin/env bash
# A long unattended run of Kestrun under the real xboard GUI (headless), in
# legs of scripts/match.sh against several Debian engines: games from book
# openings and from setboard positions, a share of Chess960, pondering in
# part, and a part with the sanitized engine. Reports the games, the results
# by opponent and every fault match.sh found (illegal move, crash, sanitizer
# report, time forfeit, unanswered ping, false result claim, missing game).
#
#   scripts/soak.sh [--games N] [--parallel P] [--tc TIME] [--inc SECONDS] [--out DIR] [--seed N] [--legs A,B]
#     --games N      games in all (default 200), shared among the legs below
#     --legs A,B     only the legs named (their share of N games each)
#     --parallel P   xboard instances side by side in each leg (default 4)
#     --tc, --inc    clock of every game (default 0:10 and 0.1, as match.sh)
#     --out DIR      where each leg keeps its games and logs (default: a new temp dir)
#
# Legs, by share of the games:  fairymax from book 20%, phalanx pondering 15%,
# sjaakii Chess960 15%, stockfish (polyglot) Chess960 5%, sjeng from setboard
# positions 10%, hoichess from book 10%, stockfish from setboard positions 5%,
# sanitized Kestrun against fairymax 10% and pondering against phalanx 10%.
# Exit status: 0 when Kestrun made no fault, 1 when it did, 2 when a leg could not run.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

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
    -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ "$games" =~ ^[0-9]+$ && "$games" -ge 10 ]] || { echo "soak.sh: --games needs a number of at least 10" >&2; exit 2; }

"$top/scripts/install-deps.sh" || exit 2
[[ -n "$out" ]] || out=$(mktemp -d "${TMPDIR:-/tmp}/kestrun-soak-XXXXXX")
mkdir -p "$out" && out=$(cd "$out" && pwd) || exit 2
release=$("$top/scripts/build.sh" release 2>"$out/build.log") || { echo "soak.sh: build failed, see $out/build.log" >&2; exit 2; }
sanitize=$("$top/scripts/build.sh" sanitize 2>>"$out/build.log") || { echo "soak.sh: build failed, see $out/build.log" >&2; exit 2; }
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

# name, percent of the games, engine build, match.sh options
legs=(
  "fairymax-book|20|$release|--opponent fairymax"
  "phalanx-ponder|15|$release|--opponent phalanx --ponder"
  "sjaakii-960|15|$release|--opponent sjaakii --variant fischerandom"
  "stockfish-960|5|$release|--opponent stockfish --variant fischerandom"
  "sjeng-setboard|10|$release|--opponent sjeng --fens $fens"
  "hoichess-book|10|$release|--opponent hoichess"
  "stockfish-setboard|5|$release|--opponent stockfish --fens $fens"
  "sanitized-fairymax|10|$sanitize|--opponent fairymax"
  "sanitized-phalanx-ponder|10|$sanitize|--opponent phalanx --ponder"
)

echo "Soak: $games games, $tc + $inc s, $parallel at a time; logs in $out"
total=0 faults=0 failed_legs=0
summary="$out/summary.txt"
: > "$summary"
for leg in "${legs[@]}"; do
  IFS='|' read -r name share build options <<<"$leg"
  [[ -z "$only" || "$only" == *",$name,"* ]] || continue
  n=$((games * share / 100))
  ((n >= 2)) || n=2
  total=$((total + n))
  # shellcheck disable=SC2086   # the options are words by design
  "$top/scripts/match.sh" $options --games "$n" --parallel "$parallel" --tc "$tc" --inc "$inc" \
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
  printf '%-26s %s; faults %s\n' "$name" "${score#Score of }" "$leg_faults" | tee -a "$summary"
  grep -E '^(FAULT|opponent fault)' "$out/$name.log" | sed 's/^/    /' | tee -a "$summary"
done
echo "games planned $total; Kestrun faults: $faults; legs that could not run: $failed_legs" | tee -a "$summary"
((failed_legs == 0)) || return 2
((faults == 0)) || return 1
return 0
}

main "$@"; exit $?
