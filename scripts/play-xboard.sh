#!/usr/bin/env bash
# Opens the xboard GUI with Kestrun as the opponent: you play White, Kestrun
# Black (Mode > Machine White swaps). Installs what is missing, builds the
# engine and lays out ./run (kestrun.ini, the default book, the bitbases),
# which is the engine's working directory. Further arguments go to xboard,
# for example: scripts/play-xboard.sh -tc 10 -inc 5 -ponder
# Exit status: xboard's, 2 when there is no X display.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
answer_help "$@"
"$top/scripts/install-deps.sh"
engine=$(engine_path "") || exit 2
rundir=$(rundir_path "$engine") || exit 2
[[ -n "${DISPLAY:-}" ]] || fail "no X display (DISPLAY is not set); xboard needs one"
exec /usr/games/xboard -fcp "$engine" -fd "$rundir" -tc 5 -mps 40 -xponder "$@"
