#!/usr/bin/env bash
# Builds cplane and cplane-sw (installing missing Debian packages), then runs
# cplane with the given arguments. CPLANE_PROGRAM=cplane-sw runs the other one.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCPLANE_TESTS=OFF -DCPLANE_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target cplane cplane-sw >/dev/null
exec "build/${CPLANE_PROGRAM:-cplane}" "$@"
