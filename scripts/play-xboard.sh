#!/usr/bin/env bash
# Opens the xboard GUI with Kestrun as the opponent: you play White, Kestrun
# Black (Mode > Machine White swaps). Installs what is missing, builds the
# engine and lays out ./run (kestrun.ini, the default book, the bitbases),
# which is the engine's working directory. Further arguments go to xboard,
# for example: scripts/play-xboard.sh -tc 10 -inc 5 -ponder
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
dir=$("$top/scripts/build.sh" release)
"$top/scripts/prepare-rundir.sh" "$dir" "$top/run"
if [[ -z "${DISPLAY:-}" ]]; then
  echo "play-xboard.sh: no X display (DISPLAY is not set); xboard needs one" >&2
  exit 2
fi
exec /usr/games/xboard -fcp "$dir/kestrun" -fd "$top/run" -tc 5 -mps 40 -xponder "$@"
