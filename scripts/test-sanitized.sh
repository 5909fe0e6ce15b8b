#!/usr/bin/env bash
# Builds Tavrel and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitize/ and runs every test there: an overflow, a use after
# free, a leak or undefined behaviour fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_SANITIZE=ON -DTAVREL_BUILD_BENCH=OFF
cmake --build build-sanitize -j"$(nproc)"
here="$(pwd)/scripts/sanitizer"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/ubsan.supp"
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
