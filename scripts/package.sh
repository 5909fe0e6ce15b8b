#!/usr/bin/env bash
# Installs what is missing, builds a Release tree of the program alone (no
# tests, no benchmarks) in build-package/ and makes the Debian package there;
# prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF \
    -DTAVREL_WARNINGS_AS_ERRORS="${TAVREL_WERROR:-OFF}"
cmake --build build-package -j"$(nproc)"
# A package of an earlier version left in the folder would be found instead.
rm -f build-package/tavrel_*.deb
(cd build-package && cpack -G DEB)
ls "$PWD"/build-package/tavrel_*.deb
