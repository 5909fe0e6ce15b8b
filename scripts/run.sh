#!/usr/bin/env bash
# Installs what is missing, builds Tavrel and starts it on its default home
# folder ($XDG_DATA_HOME/Tavrel, normally ~/.local/share/Tavrel). Arguments
# are handed to tavrel (for instance --home DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/src/app/tavrel "$@"
