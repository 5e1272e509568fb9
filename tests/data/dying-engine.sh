#!/usr/bin/env bash
# An xboard engine that dies: fairymax (which dies itself on xboard's
# "computer", so that line is held back), ended by SIGABRT after SECONDS, as
# an engine that aborts in the middle of a game. For the test of match.sh's
# watchdog: dying-engine.sh SECONDS
set -u
grep --line-buffered -v '^computer$' | /usr/games/fairymax &
engine=$!
sleep "$1"
kill -ABRT "$engine" 2>/dev/null
wait "$engine"
