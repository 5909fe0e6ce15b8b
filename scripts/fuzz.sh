#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with Clang into build-fuzz/ and runs each
# on a working copy of its seed corpus for a fixed time, one process per
# target. Fails, naming the target and the input it saved, when any target
# found a crash, a hang or a leak.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]
#     SECONDS        how long each target runs (default 60)
#     TARGET...      the targets to run (default: all of them)
#   FUZZ_PARALLEL=2  runs two targets at a time (default 1)
#   FUZZ_BUILD_JOBS  compiler jobs of the build (default: every processor)
#
# What a run leaves under build-fuzz/fuzz-runs/<target>/: corpus/ (kept and
# grown from run to run; the seeds are added again each time), log, and the
# inputs that failed (crash-*, timeout-*, leak-*, oom-*). Replay one with
#   QT_QPA_PLATFORM=offscreen build-fuzz/fuzz/<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(fuzz_xlsx_reader fuzz_xls_reader fuzz_xls_workbook fuzz_xls_cell_stream fuzz_sheet_import fuzz_row_insert fuzz_report_text fuzz_letterhead)

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [SECONDS [TARGET...]]  (SECONDS a whole number above 0, not \"$seconds\")" >&2
    exit 2
fi
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
    case " ${all_targets[*]} " in
    *" $target "*) ;;
    *)
        echo "No fuzz target \"$target\"; the targets are: ${all_targets[*]}" >&2
        exit 2
        ;;
    esac
done
parallel=${FUZZ_PARALLEL:-1}
if ! [[ "$parallel" =~ ^[1-9][0-9]*$ ]]; then
    echo "FUZZ_PARALLEL must be a whole number above 0, not \"$parallel\"" >&2
    exit 2
fi

for tool in clang clang++ cmake; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: run ./scripts/install-deps.sh" >&2
        exit 2
    fi
done
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_FUZZ=ON \
    -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"${FUZZ_BUILD_JOBS:-$(nproc)}" --target fuzz_all

runs=build-fuzz/fuzz-runs
export QT_QPA_PLATFORM=offscreen
# Leaks are findings; an undefined behaviour stops the run like a crash.
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"

# Runs one target; its outcome goes to its folder's "result".
run_target() {
    local target=$1 dir=$runs/$1
    mkdir -p "$dir/corpus"
    rm -f "$dir"/crash-* "$dir"/timeout-* "$dir"/leak-* "$dir"/oom-* "$dir"/slow-unit-* "$dir/result"
    local seed
    for seed in fuzz/corpus/"$target"/*; do
        [ -e "$dir/corpus/${seed##*/}" ] || cp "$seed" "$dir/corpus/"
    done
    local status=0
    "build-fuzz/fuzz/$target" -timeout=10 -rss_limit_mb=2048 -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1 || status=$?
    local execs speed files bytes findings
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
    files=$(find "$dir/corpus" -type f | wc -l)
    bytes=$(du -sk "$dir/corpus" | cut -f1)
    findings=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' \
        -o -name 'oom-*' \) -printf '%f ')
    {
        printf '%-18s %9s exec/s %10s runs   corpus %5s files %6s KiB' "$target" "${speed:-?}" "${execs:-?}" \
            "$files" "$bytes"
        if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
            printf '   FAILED (exit %s): %s\n' "$status" "${findings:-no input saved, see $dir/log}"
        else
            printf '   ok\n'
        fi
    } >"$dir/result"
}

echo "Fuzzing ${targets[*]} for $seconds s each, $parallel at a time"
running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_target "$target" &
    running=$((running + 1))
done
wait || true

failed=()
echo
for target in "${targets[@]}"; do
    if [ ! -f "$runs/$target/result" ]; then
        echo "$target: no result (see $runs/$target/log)"
        failed+=("$target")
        continue
    fi
    cat "$runs/$target/result"
    grep -q FAILED "$runs/$target/result" && failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo
    for target in "${failed[@]}"; do
        echo "== $target: the end of $runs/$target/log"
        tail -40 "$runs/$target/log"
    done
    echo "Fuzzing found problems in: ${failed[*]}" >&2
    exit 1
fi
echo "No crash, hang or leak found."
