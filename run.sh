#!/usr/bin/env bash
# Builds Kestrun and starts it in ./run (its working directory, with kestrun.ini,
# the default book and the bitbases). Arguments are passed on to the engine.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
dir=$("$top/scripts/build.sh" release)
"$top/scripts/prepare-rundir.sh" "$dir" "$top/run"
cd "$top/run"
exec "$dir/kestrun" "$@"
