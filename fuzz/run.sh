#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

# Runs the fuzz targets of a build made with -DQUILLET_FUZZ=ON, each for SECONDS from its seed
# corpus and with its dictionary, JOBS (default 2) at a time. New inputs go to a scratch
# directory (or OUT), never into fuzz/corpus. Exit status 1 when any target found a fault; its
# log and the input that caused it are named.
#
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
#       (targets: protocol protocol_threads uci fen config book pgn bitbase; protocol_threads
#       takes the seeds and the dictionary of protocol)
set -u
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
    echo "usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]" >&2
    exit 2
fi
build=$1
seconds=$2
shift 2
targets=${*:-protocol protocol_threads uci fen config book pgn bitbase}
out=${OUT:-$(mktemp -d "${TMPDIR:-/tmp}/quillet-fuzz-XXXXXX")}
jobs=${JOBS:-2}
status=0

run_target() {
    mkdir -p "$out/$1"
    inputs=${1%_threads}
    # The seed corpus is read, the scratch directory receives what the run adds.
    "$build/fuzz/fuzz_$1" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
        -dict="fuzz/dict/$inputs.dict" -artifact_prefix="$out/$1-" -print_final_stats=1 \
        "$out/$1" "fuzz/corpus/$inputs" > "$out/$1.log" 2>&1
}

report() {
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$1.log" | grep -o '[0-9]*$')
    if [ "$2" = 0 ]; then
        echo "fuzz_$1: ${runs:-?} runs in ${seconds} s, no fault"
    else
        echo "fuzz_$1: FAULT (exit $2) after ${runs:-?} runs; log $out/$1.log:"
        grep -E '^fault:|ERROR|SUMMARY|artifact' "$out/$1.log" | head -20
        status=1
    fi
}

set -- $targets
while [ $# -gt 0 ]; do
    names=""
    pids=""
    n=0
    while [ $# -gt 0 ] && [ $n -lt "$jobs" ]; do
        run_target "$1" &
        pids="$pids $!"
        names="$names $1"
        n=$((n + 1))
        shift
    done
    i=0
    for name in $names; do
        i=$((i + 1))
        wait "$(echo $pids | cut -d' ' -f$i)"
        report "$name" $?
    done
done
echo "fuzz logs and new inputs: $out"
exit $status
