#!/usr/bin/env bash
# Writes openings.fen beside this script: the position after each line of the
# default book's source games (data/book/openings.pgn), one full FEN per line,
# in the games' order, each position once (placement, side to move, castling
# rights and en-passant square compared). Needs pgn-extract.
#   tests/data/make-openings.sh [PGN_EXTRACT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pgn_extract=${1:-$(command -v pgn-extract || echo /usr/games/pgn-extract)}
[[ -x "$pgn_extract" ]] || { echo "make-openings.sh: pgn-extract not found (install it: scripts/install-deps.sh)" >&2; exit 2; }
"$pgn_extract" -s -F -w 1000 "$here/../../data/book/openings.pgn" |
  awk -F'"' '/\{ "/ { split($2, f, " "); key = f[1] " " f[2] " " f[3] " " f[4]; if (!(key in seen)) { seen[key] = 1; print $2 } }' \
  > "$here/openings.fen.new"
mv "$here/openings.fen.new" "$here/openings.fen"
