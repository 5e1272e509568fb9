#!/usr/bin/env bash
# Move-generation speed: leaves per second of kestrun's perft on the start
# position (depth 6) and Kiwipete (depth 5), with sjeng's own perft on the same
# positions in the same run as the target (ratio kestrun/sjeng, target >= 1.5)
# and stockfish's perft for reference (a generator of legal moves only, which
# counts the last ply by the length of its list).
# Usage: scripts/bench-perft.sh [--pgo] [--suites] [--rounds N]
#   --pgo       measure the profile-guided build (scripts/build-pgo.sh) instead of build/release
#   --suites    also run every position of the perft suites to the deepest depth
#               they list (depth 5 or 6; under a minute) and check every count
#   --rounds N  time every run N times, kestrun and sjeng in turn, and keep
#               each one's best (default 3), so that a burst of load on a
#               shared machine does not decide the ratio
# Figures vary with the machine's load: compare the ratios of one run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
use_pgo=0
suites=0
rounds=3
while [ $# -gt 0 ]; do
    case "$1" in
    --pgo) use_pgo=1 ;;
    --suites) suites=1 ;;
    --rounds)
        rounds=${2:-}
        shift
        case "$rounds" in '' | *[!0-9]* | 0) echo "--rounds needs a positive number" >&2; exit 2 ;; esac
        ;;
    *) echo "usage: $0 [--pgo] [--suites] [--rounds N]" >&2; exit 2 ;;
    esac
    shift
done
if [ "$use_pgo" = 1 ]; then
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
    [ "$leaves" = "$4" ] || mark="  (WRONG COUNT, expected $4)"
    printf "%-10s %-15s perft %d: %10s leaves in %6.2f s = %6s M leaves/s%s\n" \
        "$1" "$2" "$3" "$leaves" "$secs" "$(rate "$leaves" "$secs")" "$mark"
}

# of two "leaves seconds" results the faster one (an empty one loses)
best() {
    if [ -z "$1" ]; then echo "$2"; return; fi
    awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); print (y[2] != "" && y[2] < x[2]) ? b : a }'
}

echo "== perft speed ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg), best of $rounds)"
k_start="" k_kiwi="" s_start="" s_kiwi=""
for _ in $(seq "$rounds"); do
    k_start=$(best "$k_start" "$(kestrun_perft 6 "$START")")
    [ -x "$sjeng" ] && s_start=$(best "$s_start" "$(sjeng_perft 6 "$START")")
    k_kiwi=$(best "$k_kiwi" "$(kestrun_perft 5 "$KIWIPETE")")
    [ -x "$sjeng" ] && s_kiwi=$(best "$s_kiwi" "$(sjeng_perft 5 "$KIWIPETE")")
done
report kestrun "start position" 6 119060324 "$k_start"
report kestrun Kiwipete 5 193690690 "$k_kiwi"
if [ -x "$sjeng" ]; then
    report sjeng "start position" 6 119060324 "$s_start"
    report sjeng Kiwipete 5 193690690 "$s_kiwi"
else
    echo "sjeng is not installed (scripts/install-deps.sh installs scripts/packages.d/bench.txt)"
fi
if [ -x "$stockfish" ]; then
    report stockfish "start position" 6 119060324 "$(stockfish_perft 6 "$START")"
    report stockfish Kiwipete 5 193690690 "$(stockfish_perft 5 "$KIWIPETE")"
    echo "(stockfish generates legal moves only and counts the last ply by their number: reference only)"
fi
if [ -x "$sjeng" ]; then
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
        if (x[2] > 0 && y[2] > 0) printf "%.2f", (x[1] / x[2]) / (y[1] / y[2]); else print "n/a" }'; }
    echo "ratio kestrun/sjeng, start position perft 6: $(ratio "$k_start" "$s_start")  (target >= 1.5)"
    echo "ratio kestrun/sjeng, Kiwipete perft 5:       $(ratio "$k_kiwi" "$s_kiwi")"
fi

if [ "$suites" = 1 ]; then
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
            if [ "${got_words[*]}" != "${want_words[*]}" ]; then
                wrong=$((wrong + 1))
                echo "MISMATCH ($file): $fen"
                echo "   got  $got"
                echo "   want $want"
            fi
        done <"$data/$file"
    done
    t1=$(now)
    printf "%d positions, %d wrong, %.1f s\n" "$positions" "$wrong" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"
    [ "$wrong" = 0 ] || exit 1
fi
