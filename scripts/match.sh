#!/usr/bin/env bash
# Plays Kestrun against another engine under the real xboard GUI, headless
# (Xvfb), and reports the score and every game that ended in a fault: an
# illegal move, a loss on time, a crash, a false claim or another protocol
# error, and every ping Kestrun left unanswered. Both engines are started
# through match-engine.sh, so a crash is told from a loss on time and put
# down to the engine that crashed; a watchdog ends an instance in which
# nothing has happened for well past the clock (xboard waits for ever once
# an engine has died), and the games it did not play are counted apart,
# against Kestrun only when no crash of the opponent explains them.
#
#   scripts/match.sh [options]
#     --opponent NAME   fairymax (default), phalanx, sjaakii, stockfish, sjeng,
#                       hoichess, gnuchess, or kestrun (the same binary, in the same
#                       run directory; Kestrun is White in odd games)
#     --opponent-command CMD   any other xboard engine: its command line (in its own
#                       empty folder), named by its first word
#     --threads N       Kestrun searches with N threads: every cores command xboard
#                       sends it reads as cores N, and one is sent after protover
#     --opponent-threads N   the same for --opponent kestrun (default 1)
#     --games N         games in all (default 4); colours alternate
#     --parallel P      xboard instances side by side (default 1)
#     --tc TIME         base time in xboard's form, minutes[:seconds] (default 0:10)
#     --inc SECONDS     increment per move (default 0.1; ignored with --mps)
#     --mps N           N moves per time control instead of an increment
#     --variant V       normal (default) or fischerandom (a random start each game)
#     --ponder          both engines ponder
#     --uci             Kestrun speaks UCI, through the polyglot adapter that
#                       xboard starts for it (-fUCI)
#     --engine PATH     the Kestrun binary (default build/release/kestrun, built first)
#     --rundir DIR      Kestrun's working directory (default ./run for the release build, else
#                       ./run-KIND for build/KIND, laid out by prepare-rundir.sh)
#     --out DIR         where games, debug logs and engine logs are kept (default: a new temp dir)
#     --seed N          choice of openings (default: from the clock)
#     --fens FILE       start the games from these positions (one FEN a line) instead
#                       of openings: game n of an instance starts from its n-th line,
#                       Kestrun White in odd games; with --parallel P the lines go
#                       out in pairs, pair k to instance (k - 1) mod P + 1
#     --watchdog SECONDS   end an instance after this long without a line between
#                       xboard and the engines (default: twice the base time and 30 s)
#     --judge DIR       only report on the games of an earlier run kept in DIR
#
# Exit status: 0 when Kestrun made no fault, 1 when it did, 2 when the match
# could not be run.
set -uo pipefail
# No set -e: the judging below counts what went wrong instead of stopping at
# it. A set-up step that fails ends the script at once with status 2 (fail).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" || exit 2

# Everything runs from main, at the bottom: bash has then read the whole file
# before it starts, so editing the script cannot upset a match in progress.
main() {

opponent=fairymax
threads=
opponent_threads=1
games=4
parallel=1
tc=0:10
inc=0.1
mps=
variant=normal
ponder=0
uci=0
engine=
rundir=
out=
seed=$(date +%s)
judge_only=
fens=
opponent_command=
watchdog=

while (($#)); do
  case "$1" in
    --opponent) opponent=$2; shift 2 ;;
    --opponent-command) opponent_command=$2; shift 2 ;;
    --watchdog) watchdog=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --opponent-threads) opponent_threads=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    --tc) tc=$2; shift 2 ;;
    --inc) inc=$2; shift 2 ;;
    --mps) mps=$2; shift 2 ;;
    --variant) variant=$2; shift 2 ;;
    --ponder) ponder=1; shift ;;
    --uci) uci=1; shift ;;
    --engine) engine=$2; shift 2 ;;
    --rundir) rundir=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --fens) fens=$2; shift 2 ;;
    --judge) judge_only=$2; shift 2 ;;
    -h|--help) print_help; exit 0 ;;
    *) echo "match.sh: unknown option $1" >&2; print_help >&2; exit 2 ;;
  esac
done
if [[ -n "$judge_only" ]]; then
  out=$(cd "$judge_only" && pwd) || exit 2
  parallel=$(find "$out" -mindepth 1 -maxdepth 1 -type d -name 'instance-*' | wc -l)
  ((parallel > 0)) || { echo "match.sh: no instance-* directories in $out" >&2; exit 2; }
  games=$(cat "$out/games-planned" 2>/dev/null || echo 0)
  opponent=$(cat "$out/opponent" 2>/dev/null || echo opponent)
  judge
  return
fi
positive "$games" || fail "--games needs a positive number"
positive "$parallel" || fail "--parallel needs a positive number"
((parallel > games)) && parallel=$games

uci_flags=()
if ((uci)); then
  # xboard starts the adapter by its bare name: /usr/games must be on the path
  # (without it xboard waits on its error dialog and the match never starts)
  export PATH="/usr/games:$PATH"
  uci_flags=(-fUCI)
fi
need /usr/games/xboard xvfb-run
((uci)) && need /usr/games/polyglot

if [[ -n "$opponent_command" ]]; then
  opponent_cmd=$opponent_command
  opponent=$(basename "${opponent_command%% *}")
  [[ "$opponent" == kestrun ]] && opponent=kestrun-command   # another build: not the self-play of --opponent kestrun
else
  case "$opponent" in
    fairymax) opponent_cmd="sh -c \"grep --line-buffered -v '^computer\$' | exec /usr/games/fairymax\"" ;;   # fairymax dies on 'computer'
    phalanx) opponent_cmd="/usr/games/phalanx" ;;
    sjaakii) opponent_cmd="/usr/games/sjaakii" ;;
    stockfish) opponent_cmd="/usr/games/polyglot -noini -ec /usr/games/stockfish -uci Threads=1" ;;
    sjeng) opponent_cmd="/usr/games/sjeng" ;;
    hoichess) opponent_cmd="/usr/games/hoichess -x" ;;
    kestrun) opponent_cmd= ;;   # once the engine is known
    gnuchess) opponent_cmd="/usr/games/polyglot -noini -ec \"/usr/games/gnuchess -u\"" ;;
    *) echo "match.sh: unknown opponent $opponent" >&2; exit 2 ;;
  esac
fi
opponent_binary=/usr/games/$opponent
[[ "$opponent" == stockfish || "$opponent" == gnuchess ]] && opponent_binary=/usr/games/polyglot
[[ "$opponent" == kestrun || -n "$opponent_command" ]] && opponent_binary=
for binary in ${opponent_binary:+"$opponent_binary" "/usr/games/$opponent"}; do
  [[ -x "$binary" ]] || { echo "match.sh: $binary is missing (apt-get install $(basename "$binary"))" >&2; exit 2; }
done
if [[ -n "$fens" ]]; then
  [[ -r "$fens" ]] || { echo "match.sh: cannot read $fens" >&2; exit 2; }
  fens=$(cd "$(dirname "$fens")" && pwd)/$(basename "$fens") || exit 2
fi
if [[ "$variant" == fischerandom && "$opponent" != sjaakii && "$opponent" != stockfish ]]; then
  echo "match.sh: $opponent does not play fischerandom; use sjaakii or stockfish" >&2
  exit 2
fi

engine=$(engine_path "$engine") || exit 2
for n in $threads $opponent_threads; do
  positive "$n" || fail "a thread count must be a positive number"
done
# Kestrun with a thread count of its own: xboard's cores commands (one
# number for both engines) are rewritten on the way in.
with_threads() {   # threads, engine command
  if [[ -z "$1" ]]; then echo "$2"; return; fi
  # the engine takes the shell's place, so its own exit status is the one recorded
  echo "bash -c \"exec $2 < <(sed -u -e 's/^cores .*/cores $1/' -e '/^protover/a cores $1')\""
}
kestrun_cmd=$(with_threads "$threads" "$engine")
[[ "$opponent" == kestrun ]] && opponent_cmd=$(with_threads "$opponent_threads" "$engine")
rundir=$(rundir_path "$engine" "$rundir") || exit 2
out=$(out_dir match "$out") || exit 2
{ echo "$games" > "$out/games-planned" && echo "$opponent" > "$out/opponent"; } || fail "cannot write into $out"

clock=(-tc "$tc")
if [[ -n "$mps" ]]; then clock+=(-mps "$mps"); else clock+=(-inc "$inc"); fi
ponder_flag=-xponder
((ponder)) && ponder_flag=-ponder

# Openings for ordinary chess: each instance plays its own shuffled selection
# of the default book's source lines (CC0), every opening twice with the
# colours reversed.
openings="$top/data/book/openings.pgn"
make_openings() {   # instance number, file
  awk -v seed="$((seed + $1))" '
    BEGIN { srand(seed) }
    /^\[Event / { record = ""; movetext = ""; inside = 1 }
    inside { record = record $0 "\n"; if ($0 !~ /^\[/) movetext = movetext " " $0 }
    inside && /\*[[:space:]]*$/ {
      inside = 0
      if (gsub(/[0-9]+\./, "&", movetext) >= 3) games[++n] = record   # three moves or more
    }
    END {
      for (i = n; i > 1; i--) { j = int(rand() * i) + 1; t = games[i]; games[i] = games[j]; games[j] = t }
      for (i = 1; i <= n; i++) printf "%s\n", games[i]
    }
  ' "$openings" > "$2"
}

# The watchdog: xboard logs every line between it and the engines, with
# thinking output several times a second; a log that stays still for longer
# than a side's whole clock means the instance is stuck (xboard waits on its
# error dialog for ever once an engine has died).
if [[ -z "$watchdog" ]]; then
  base=${tc%%:*}
  seconds=0
  [[ "$tc" == *:* ]] && seconds=${tc#*:}
  watchdog=$((2 * (10#$base * 60 + 10#$seconds) + 30))
fi
[[ "$watchdog" =~ ^[0-9]+$ && "$watchdog" -ge 10 ]] || fail "--watchdog needs a number of seconds, at least 10"

# ---- run the instances ----
if [[ -n "$mps" ]]; then clock_text="$mps moves in $tc"; else clock_text="$tc + $inc s"; fi
echo "Kestrun$( ((uci)) && echo ' (UCI)') vs $opponent: $games games, $clock_text, $variant$( ((ponder)) && echo ', pondering'), $parallel at a time; logs in $out"
pids=()
for ((i = 1; i <= parallel; i++)); do
  n=$((games / parallel + (i <= games % parallel ? 1 : 0)))
  dir="$out/instance-$i"
  mkdir -p "$dir/home" "$dir/opponent" "$dir/log" || fail "cannot make $dir"
  opponent_dir="$dir/opponent"
  [[ "$opponent" == kestrun ]] && opponent_dir=$rundir
  extra=()
  if [[ -n "$fens" ]]; then
    awk -v parallel="$parallel" -v instance="$i" 'NF && int((++n - 1) / 2) % parallel == instance - 1' \
      "$fens" > "$dir/starts.fen" || fail "cannot write $dir/starts.fen"
    extra+=(-lpf "$dir/starts.fen" -lpi -1)
  elif [[ "$variant" == fischerandom ]]; then
    extra+=(-variant fischerandom)
  elif [[ -r "$openings" ]]; then
    make_openings "$i" "$dir/openings.pgn" || fail "cannot write $dir/openings.pgn"
    extra+=(-lgf "$dir/openings.pgn" -lgi -2)
  fi
  echo "$n" > "$dir/games-planned" || fail "cannot write into $dir"
  (
    cd "$dir" || exit 2
    # xboard writes its own process id first, for the watchdog
    # shellcheck disable=SC2016   # $$ and $@ are the inner shell's
    HOME="$dir/home" xvfb-run -a -s '-screen 0 1024x768x24' sh -c 'echo $$ > "$0" && exec "$@"' "$dir/xboard.pid" \
      /usr/games/xboard \
      -fcp "$top/scripts/match-engine.sh $dir/log $kestrun_cmd" -fd "$rundir" "${uci_flags[@]}" \
      -scp "$top/scripts/match-engine.sh $dir/opponent-log $opponent_cmd" -sd "$opponent_dir" \
      -mg "$n" "${clock[@]}" "$ponder_flag" "${extra[@]}" \
      -sgf "$dir/games.pgn" -xexit -saveSettingsOnExit false -matchPause 500 -autoflag \
      -soundProgram true -egtFormats '' -debug -nameOfDebugFile "$dir/xboard.debug" \
      > "$dir/xboard.out" 2>&1 &
    gui=$!
    watch_instance "$dir" "$gui" &
    watcher=$!
    wait "$gui"
    kill "$watcher" 2>/dev/null
  ) &
  pids+=($!)
  sleep 1   # xvfb-run -a picks a free display; let each take its own before the next looks
done
for pid in "${pids[@]}"; do wait "$pid"; done
judge
}

# Ends the xboard of instance folder $1 (whose xvfb-run is $2) once its
# debug log has not grown for $watchdog seconds, and says so in the folder.
watch_instance() {
  local dir=$1 gui=$2 size last=-1 quiet=0 step=5 xboard
  while kill -0 "$gui" 2>/dev/null; do
    sleep "$step"
    size=$(stat -c %s "$dir/xboard.debug" 2>/dev/null || echo 0)
    if [[ "$size" == "$last" ]]; then quiet=$((quiet + step)); else quiet=0; last=$size; fi
    ((quiet >= watchdog)) || continue
    echo "$quiet" > "$dir/watchdog"
    # xboard sends its engines quit on a TERM
    xboard=$(cat "$dir/xboard.pid" 2>/dev/null)
    [[ -n "$xboard" ]] && kill -TERM "$xboard" 2>/dev/null
    sleep 15
    [[ -n "$xboard" ]] && kill -0 "$xboard" 2>/dev/null && kill -KILL "$xboard" 2>/dev/null
    return
  done
}

# The exit status of an engine as words: the signal that ended it, if one did.
status_words() {
  local status=$1
  if ((status > 128 && status < 160)); then
    echo "status $status (signal $(kill -l $((status - 128)) 2>/dev/null || echo $((status - 128))))"
  else
    echo "status $status"
  fi
}

# Reads the games, logs and exit statuses in $out; prints the score and the faults.
judge() {
report="$out/report.txt"
: > "$report"
faults=0
note() { echo "$*" | tee -a "$report"; }

# Score and result comments, game by game.
summary=$(for ((i = 1; i <= parallel; i++)); do
  f="$out/instance-$i/games.pgn"
  [[ -f "$f" ]] || { echo "MISSING $i"; continue; }
  awk -v inst="$i" -v self="$([[ "$opponent" == kestrun ]] && echo 1)" '
    function flush() {
      if (white == "") return
      games++
      k = (white ~ /^Kestrun/) ? "white" : "black"
      if (self) k = games % 2 ? "white" : "black"   # both are Kestrun: xboard alternates, first engine White
      comment = ""
      rest = moves
      while (match(rest, /\{[^}]*\}/)) { comment = substr(rest, RSTART + 1, RLENGTH - 2); rest = substr(rest, RSTART + RLENGTH) }
      if (result == "*") outcome = "unfinished"
      else if (result == "1/2-1/2") outcome = "draw"
      else if ((result == "1-0") == (k == "white")) outcome = "win"
      else outcome = "loss"
      fault = comment ~ /[Ii]llegal|[Ii]nvalid|[Ff]orfeit|on time|[Cc]rash|[Tt]erminat|[Ee]xit|[Ff]alse|[Dd]isconnect|[Ee]rror|[Aa]bort/ || result == "*"
      printf "GAME %s %d %s %s %d %s\n", inst, games, outcome, k, fault, comment
      white = ""; moves = ""
    }
    /^\[White "/ { flush(); white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
    /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result) }
    !/^\[/ { moves = moves " " $0 }
    END { flush() }
  ' "$f"
done)

# Crashes of the opponent: an instance in which it ended with a status other
# than 0 owes its unfinished and unplayed games to it. In self-play both
# engines are Kestrun, and every crash is Kestrun's.
opponent_died=()
for ((i = 1; i <= parallel; i++)); do
  opponent_died[i]=0
  for cmdfile in "$out/instance-$i"/opponent-log/engine-*.command; do
    [[ -e "$cmdfile" ]] || continue
    base=${cmdfile%.command}
    status=$(cat "$base.status" 2>/dev/null)
    [[ -z "$status" || "$status" == 0 ]] && continue
    if [[ "$opponent" == kestrun ]]; then
      note "FAULT instance $i: the opponent Kestrun $(basename "$base") exited with $(status_words "$status"): $(head -c 300 "$base.stderr")"
      faults=$((faults + 1))
    else
      note "opponent fault: instance $i: $opponent ($(basename "$base")) exited with $(status_words "$status")"
      opponent_died[i]=1
    fi
  done
  # An adapter (polyglot) outlives the engine it runs and says so instead:
  # "tellusererror POLYGLOT: ... child terminated with signal 6".
  if [[ "$opponent" != kestrun && -f "$out/instance-$i/xboard.debug" ]]; then
    while read -r line; do
      note "opponent fault: instance $i: $opponent said: $line"
      opponent_died[i]=1
    done < <(sed -n 's/^.*<second: tellusererror //p' "$out/instance-$i/xboard.debug")
  fi
done

played=0; wins=0; draws=0; losses=0
declare -A played_in
while read -r tag inst num outcome colour fault comment; do
  [[ -n "$tag" ]] || continue
  [[ "$tag" == MISSING ]] && continue   # counted with the games not played below
  played=$((played + 1))
  played_in[$inst]=$(( ${played_in[$inst]:-0} + 1 ))
  case "$outcome" in win) wins=$((wins + 1)) ;; draw) draws=$((draws + 1)) ;; loss) losses=$((losses + 1)) ;; esac
  if ((fault)); then
    # the side that lost the game made the fault; a draw or an unfinished game
    # counts against Kestrun, unless the opponent crashed in that instance
    if [[ "$outcome" == win ]]; then
      note "opponent fault: instance $inst game $num (Kestrun $colour, won): {$comment}"
    elif [[ "$outcome" == unfinished && ${opponent_died[inst]} == 1 ]]; then
      note "opponent fault: instance $inst game $num (Kestrun $colour, unfinished when the opponent died): {$comment}"
    else
      note "FAULT instance $inst game $num (Kestrun $colour, $outcome): {$comment}"
      faults=$((faults + 1))
    fi
  fi
done <<< "$summary"

# Games an instance did not play: the opponent's when it died there, else
# (a stall with no crash, xboard failing) counted against Kestrun.
unplayed=0 unplayed_opponent=0
for ((i = 1; i <= parallel; i++)); do
  dir="$out/instance-$i"
  planned=$(cat "$dir/games-planned" 2>/dev/null || echo $((games / parallel + (i <= games % parallel ? 1 : 0))))
  missing=$((planned - ${played_in[$i]:-0}))
  stopped=
  [[ -s "$dir/watchdog" ]] && stopped=", stopped by the watchdog after $(cat "$dir/watchdog") s without a line"
  ((missing > 0)) || { [[ -n "$stopped" ]] && note "instance $i: all its games were played$stopped"; continue; }
  unplayed=$((unplayed + missing))
  if ((opponent_died[i])); then
    unplayed_opponent=$((unplayed_opponent + missing))
    note "opponent fault: instance $i: $missing of $planned games not played, the opponent having died$stopped"
  else
    note "FAULT instance $i: $missing of $planned games not played$stopped (see $dir/xboard.out)"
    faults=$((faults + 1))
  fi
done

for ((i = 1; i <= parallel; i++)); do
  dir="$out/instance-$i"
  # Crashes: every Kestrun process must have ended with status 0 and said nothing on stderr.
  for cmdfile in "$dir"/log/engine-*.command; do
    [[ -e "$cmdfile" ]] || { note "FAULT instance $i: Kestrun was never started"; faults=$((faults + 1)); continue; }
    base=${cmdfile%.command}
    if [[ ! -s "$base.status" ]]; then
      note "FAULT instance $i: $(basename "$base") recorded no exit status (killed?)"
      faults=$((faults + 1))
    elif [[ $(cat "$base.status") != 0 ]]; then
      note "FAULT instance $i: $(basename "$base") exited with $(status_words "$(cat "$base.status")"): $(head -c 300 "$base.stderr")"
      faults=$((faults + 1))
    elif [[ -s "$base.stderr" ]]; then
      note "FAULT instance $i: $(basename "$base") wrote on stderr: $(head -c 300 "$base.stderr")"
      faults=$((faults + 1))
    fi
  done
  # Pings Kestrun left unanswered, and replies that show the GUI and the engine disagree.
  if [[ -f "$dir/xboard.debug" ]]; then
    while read -r line; do
      note "FAULT instance $i: $line"
      faults=$((faults + 1))
    done < <(awk '
      # xboard sends its last ping and then quit without waiting: only a ping
      # that went unanswered for a second or more counts
      / >first : ping / { n = $NF; asked[n] = $1 }
      / <first : pong / { delete asked[$NF] }
      / >first : quit/ { for (n in asked) if ($1 - asked[n] < 1000) delete asked[n] }
      / <first : (Error|Illegal move|tellusererror|telluser )/ { sub(/^.*<first : /, ""); print "Kestrun said: " $0 }
      END { for (n in asked) print "ping " n " unanswered" }
    ' "$dir/xboard.debug")
  fi
  grep -h "Illegal move" "$dir/xboard.out" 2>/dev/null | grep -q "first" &&
    { note "FAULT instance $i: xboard saw an illegal move from Kestrun: $(grep -h 'Illegal move' "$dir/xboard.out" | head -1)"; faults=$((faults + 1)); }
done

# The least time Kestrun had on its clock when it was to move (xboard's time
# command before each of its moves, in centiseconds), over all the games.
lowest=$(cat "$out"/instance-*/xboard.debug 2>/dev/null | awk '
  / >first : time -?[0-9]+$/ { t = $NF + 0; if (!seen || t < low) low = t; seen = 1 }
  END { if (seen) { a = low < 0 ? -low : low; printf "%s%d.%02d", (low < 0 ? "-" : ""), int(a / 100), a % 100 } }')
[[ -n "$lowest" ]] && note "Lowest clock of Kestrun at a move: $lowest s"

((unplayed > 0)) && note "Games not played: $unplayed of $games ($unplayed_opponent of them for the opponent's crash)"
points=$((2 * wins + draws))
note "Score of Kestrun vs $opponent: +$wins =$draws -$losses, $((points / 2))$( ((points % 2)) && echo .5)/$played"
note "Kestrun faults: $faults"
((faults == 0)) || return 1
return 0
}

main "$@"; exit $?   # one line: bash has read the exit before main runs
