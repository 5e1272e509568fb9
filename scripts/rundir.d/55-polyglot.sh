#!/usr/bin/env bash
# Links Debian's Polyglot book (package gnuchess-book, public domain) into the
# run directory beside the Rebel book and names it in kestrun.ini. The engine
# asks it where the Rebel book has no move.
set -euo pipefail
# shellcheck source=../lib.sh
source "$KESTRUN_TOP/scripts/lib.sh"
book=$(dpkg -L gnuchess-book 2>/dev/null | grep '/book\.bin$' | head -n 1 || true)
[[ -n "$book" ]] || book=/usr/share/games/gnuchess/book.bin
if [[ ! -f "$book" ]]; then
  echo "55-polyglot: $book is missing (package gnuchess-book); the engine will play with the Rebel book alone" >&2
  exit 0
fi
ln -sfn "$book" "$KESTRUN_RUN/book.bin"
set_key "$KESTRUN_RUN/kestrun.ini" polyglot_book book.bin
