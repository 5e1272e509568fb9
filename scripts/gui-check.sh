#!/usr/bin/env bash
# Plays the first moves of a game against Kestrun in gnome-chess and in
# pychess, each in UCI and in xboard's protocol, headless (Xvfb), with Kestrun
# added the way the README says; keeps a screenshot after each move and what
# the GUI and the engine said to each other, and reports whether the engine
# played book moves and moves of its own in every session.
#
#   scripts/gui-check.sh [options]
#     --engine PATH   the engine to add (default: kestrun on the PATH, as installed)
#     --out DIR       where screenshots and logs are kept (default: a new temp dir)
#     --only LIST     some of gnome-uci, gnome-xboard, pychess-uci, pychess-xboard
#                     (comma-separated; default all four)
#
# The GUIs are driven by mouse clicks at fixed places of a 1024x768 screen:
# Kestrun plays White, the script answers as Black with e7e5 (d7d5 in pychess),
# Nb8-c6 and Ng8-f6, whatever White played. The engine is started through a
# small wrapper that logs its input and output and then runs it unchanged.
#
# Exit status: 0 when every session saw book moves and engine moves, 1 when
# one did not, 2 when the check could not be run.
set -uo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" || exit 2

engine="" out="" only="gnome-uci,gnome-xboard,pychess-uci,pychess-xboard"
inner=""
while (($#)); do
  case "$1" in
    --engine) engine=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --inner) inner=$2; out=$3; shift 3 ;;
    -h|--help) print_help; exit 0 ;;
    *) echo "gui-check.sh: unknown option $1" >&2; print_help >&2; exit 2 ;;
  esac
done

# ---- inside one X display and D-Bus session: one GUI session ----

click() { xdotool mousemove "$1" "$2" click 1; sleep 0.8; }
shot() { import -window root "$out/shots/$inner-$1.png"; }

# shellcheck disable=SC2317   # called through play_black
# gnome-chess with Black at the bottom: 64-pixel squares from (144, 93), file h on the left, rank 1 on top.
gnome_square() {
  local file=$1 rank=$2 column
  column=$((7 - ($(printf '%d' "'$file") - 97)))
  echo $((144 + 64 * column + 32)) $((93 + 64 * (rank - 1) + 32))
}

# shellcheck disable=SC2317   # called through play_black
# pychess with Black at the bottom: 25-pixel squares, file h at x 389, rank 1 at y 173.
pychess_square() {
  local file=$1 rank=$2 column
  column=$((7 - ($(printf '%d' "'$file") - 97)))
  echo $((389 + 25 * column)) $((173 + 25 * (rank - 1)))
}

play_black() {   # play_black SQUARE-FUNCTION MOVE...
  local where=$1 n=1 move
  shift
  for move in "$@"; do
    # shellcheck disable=SC2046   # the function prints the two coordinates
    click $("$where" "${move:0:1}" "${move:1:1}")
    # shellcheck disable=SC2046
    click $("$where" "${move:2:1}" "${move:3:1}")
    sleep 7
    shot $((++n))
  done
}

run_gnome() {   # run_gnome OPPONENT
  export HOME="$out/home-$inner" XDG_CONFIG_HOME="$out/home-$inner/.config" GSETTINGS_BACKEND=keyfile
  export PATH="$out/bin:$PATH"
  mkdir -p "$XDG_CONFIG_HOME/gnome-chess"
  { cat /etc/gnome-chess/engines.conf 2>/dev/null; echo; cat "$out/engines.conf"; } > "$XDG_CONFIG_HOME/gnome-chess/engines.conf"
  gsettings set org.gnome.Chess opponent "$1"
  gsettings set org.gnome.Chess play-as black
  gsettings set org.gnome.Chess difficulty hard
  gsettings set org.gnome.Chess width 800
  gsettings set org.gnome.Chess height 700
  (cd / && exec /usr/games/gnome-chess) > "$out/logs/$inner.gui.log" 2>&1 &
  local gui=$!
  sleep 10
  shot 1
  play_black gnome_square e7e5 b8c6 g8f6
  kill "$gui" 2>/dev/null
}

run_pychess() {   # run_pychess PROTOCOL
  export HOME="$out/home-$inner" XDG_CONFIG_HOME="$out/home-$inner/.config"
  mkdir -p "$XDG_CONFIG_HOME/pychess"
  # pychess plays moves of its own book for every engine; depth 0 leaves the opening to Kestrun
  printf '[General]\nbook_depth_max = 0\n' > "$XDG_CONFIG_HOME/pychess/config"
  printf '[{"name": "Kestrun", "protocol": "%s", "command": "%s", "recheck": true, "country": "", "comment": "", "level": 20}]\n' \
    "$1" "$out/bin/kestrun" > "$XDG_CONFIG_HOME/pychess/engines.json"
  (cd / && exec /usr/games/pychess --log-debug --no-version-check) > "$out/logs/$inner.gui.log" 2>&1 &
  local gui=$!
  sleep 30
  click 617 474   # close the tips
  click 664 477   # and the components dialog
  click 490 221   # Opponent: the list of players
  shot 0
  click 464 255   # Kestrun, after Human Being
  click 490 184   # Your Color
  click 450 205   # Black
  click 464 281   # Start Game
  sleep 10
  shot 1
  play_black pychess_square d7d5 b8c6 g8f6
  kill "$gui" 2>/dev/null
}

if [[ -n "$inner" ]]; then
  case "$inner" in
    gnome-uci) run_gnome Kestrun ;;
    gnome-xboard) run_gnome "Kestrun (xboard)" ;;
    pychess-uci) run_pychess uci ;;
    pychess-xboard) run_pychess xboard ;;
    *) fail "unknown session $inner" ;;
  esac
  exit 0
fi

# ---- the whole check ----

need xvfb-run dbus-run-session xdotool import gsettings /usr/games/gnome-chess /usr/games/pychess
engine=${engine:-$(command -v kestrun)} || fail "no kestrun on the PATH; install it (README) or give --engine"
[[ -x "$engine" ]] || fail "$engine is not a program"
out=$(out_dir gui "$out") || exit 2
mkdir -p "$out/bin" "$out/logs" "$out/shots" || fail "cannot make the folders in $out"
# The wrapper: named kestrun, so that engines.conf can say binary=kestrun.
cat > "$out/bin/kestrun" <<EOF
#!/usr/bin/env bash
log="$out/logs/engine-\$\$"
tee -a "\$log.in" | "$engine" "\$@" | tee -a "\$log.out"
EOF
chmod +x "$out/bin/kestrun"
# The engines.conf lines of the README.
# shellcheck disable=SC2016   # the backquotes are the README's, not the shell's
sed -n '/^  \[Kestrun/,/^  ```/{/```/d;s/^  //;p}' "$top/README.md" > "$out/engines.conf"
grep -q '^\[Kestrun\]' "$out/engines.conf" || fail "no engines.conf lines in the README"

status=0
IFS=, read -r -a sessions <<<"$only"
for session in "${sessions[@]}"; do
  before=$(ls "$out/logs"/engine-*.out 2>/dev/null)
  xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" --inner "$session" "$out" \
    > "$out/logs/$session.session.log" 2>&1
  sleep 2
  # every engine the GUI started (pychess starts more for its hints): the player among them
  book=0 moves=0 n=0
  for log in "$out/logs"/engine-*.out; do
    [[ -e "$log" ]] || continue
    grep -qxF "$log" <<<"$before" && continue
    book=$((book + $(grep -c -E '^0 0 0 0 Book move$|^info string book move ' "$log")))
    moves=$((moves + $(grep -c -E '^move |^bestmove ' "$log")))
    n=$((n + 1))
    mv "$log" "$out/logs/$session.engine-$n.out"
    mv "${log%.out}.in" "$out/logs/$session.engine-$n.in"
  done
  verdict=ok
  ((book >= 1 && moves >= 3)) || { verdict=FAILED; status=1; }
  echo "$session: $n engines, $moves moves, $book from the book: $verdict"
done
echo "screenshots and logs: $out"
exit $status
