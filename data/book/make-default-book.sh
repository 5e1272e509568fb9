#!/usr/bin/env bash
# Rebuilds the default book from the lichess-org/chess-openings tables (a.tsv .. e.tsv):
#   data/book/make-default-book.sh KESTRUN_TOOL [SOURCE_DIR]
# SOURCE_DIR defaults to data/book/source, the tables as taken (see README.md).
# 1. every table row becomes one game of openings.pgn (the rows' move text is
#    already PGN);
# 2. the random tables are made with a fixed seed;
# 3. mainbook.bin is built from openings.pgn; a move may be chosen when at
#    least 5% of the rows at its position go on with it, so that the rare
#    sidelines are known (the engine can answer them) but not played.
set -euo pipefail
tool=$(cd "$(dirname "${1:?usage: make-default-book.sh KESTRUN_TOOL [SOURCE_DIR]}")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "${2:-$here/source}" && pwd)
cd "$here"
awk -F'\t' '
  FNR == 1 { next }                       # column names
  {
    gsub(/\\/, "\\\\", $2); gsub(/"/, "\\\"", $2)
    printf "[Event \"%s %s\"]\n[Result \"*\"]\n\n%s *\n\n", $1, $2, $3
  }' "$source_dir"/a.tsv "$source_dir"/b.tsv "$source_dir"/c.tsv "$source_dir"/d.tsv "$source_dir"/e.tsv > openings.pgn
"$tool" book tables --seed 20240601 random1.bin random2.bin
"$tool" book check random1.bin random2.bin
"$tool" book make --plies 40 --min-share 5 --out mainbook.bin openings.pgn
