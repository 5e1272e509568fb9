#!/usr/bin/env bash
# Starts kestrun.ini in the run directory; later pieces add the keys they need
# with set_key of scripts/lib.sh (a key the user already set is left alone).
set -euo pipefail
ini="$KESTRUN_RUN/kestrun.ini"
[[ -e "$ini" ]] || printf '# Kestrun settings, one "key value" per line; see README.md.\n' > "$ini"
