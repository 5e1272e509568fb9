#!/usr/bin/env bash
# Runs an engine for a GUI and records how it ended: match-engine.sh LOGDIR
# COMMAND [ARGS...]. Standard input and output pass straight through; standard
# error goes to LOGDIR/engine-PID.stderr and the exit status (128 + signal
# number after a signal) to LOGDIR/engine-PID.status. xboard shows a crashed
# engine only as a loss on time, so the status file is what tells the two apart.
# No set -e: the engine's own exit status is what this script passes on.
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" || exit 2
logdir=$1
shift
tag="$logdir/engine-$$"
{ mkdir -p "$logdir" && printf '%s\n' "$*" > "$tag.command"; } || fail "cannot write into $logdir"
"$@" 2> "$tag.stderr"
status=$?
printf '%d\n' "$status" > "$tag.status"
exit "$status"
