#!/usr/bin/env bash
# Puts the default opening book into the run directory and switches it on in
# kestrun.ini (keys the user has set already are left alone). The random
# tables must lie in the working directory itself; any pair that gives the
# start key works with every book, so a pair already there is kept.
set -euo pipefail
# shellcheck source=../lib.sh
source "$KESTRUN_TOP/scripts/lib.sh"
src="$KESTRUN_TOP/data/book"
for table in random1.bin random2.bin; do
  [[ -s "$KESTRUN_RUN/$table" ]] || cp -f "$src/$table" "$KESTRUN_RUN/$table"
done
cp -f "$src/mainbook.bin" "$KESTRUN_RUN/mainbook.bin.new"
mv -f "$KESTRUN_RUN/mainbook.bin.new" "$KESTRUN_RUN/mainbook.bin"
set_key "$KESTRUN_RUN/kestrun.ini" ownbook on
set_key "$KESTRUN_RUN/kestrun.ini" mainbook mainbook.bin
