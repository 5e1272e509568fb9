#!/usr/bin/env bash
# ini-set-key.sh FILE KEY VALUE: adds "KEY VALUE" to FILE unless KEY is set there already.
set -euo pipefail
grep -q "^$2[[:space:]]" "$1" 2>/dev/null || printf '%s %s\n' "$2" "$3" >> "$1"
