#!/usr/bin/env bash
# Puts the bitbase library and the 3-men Gaviota tables into ./egbb/ of the run
# directory, where the engine looks by default (kestrun.ini key "path").
set -euo pipefail
dest="$KESTRUN_RUN/egbb"
mkdir -p "$dest"
library="$KESTRUN_BUILD/egbb/egbbso.so"
if [[ ! -f "$library" ]]; then
  echo "40-bitbases: $library was not built; the engine will play without bitbases" >&2
  exit 0
fi
# A copy, so the run directory keeps working when the build directory is cleaned.
cp -f "$library" "$dest/egbbso.so.new"
mv -f "$dest/egbbso.so.new" "$dest/egbbso.so"
# The tables stay where the package keeps them; links are enough.
tables=$(dpkg -L gaviotatb 2>/dev/null | grep '\.gtb\.cp4$' || true)
[[ -n "$tables" ]] || tables=$(ls /usr/share/gaviotatb/gtb4/*.gtb.cp4 2>/dev/null || true)
for table in $tables; do
  ln -sfn "$table" "$dest/$(basename "$table")"
done
