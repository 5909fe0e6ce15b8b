#!/usr/bin/env bash
# Installs what is missing and builds Tavrel into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# CI sets TAVREL_WERROR=ON: a compiler warning then fails the build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_WARNINGS_AS_ERRORS="${TAVREL_WERROR:-OFF}"
cmake --build build -j"$(nproc)"
