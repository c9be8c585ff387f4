#!/usr/bin/env bash
# Builds cplane and cplane-sw (installing missing Debian packages), then runs
# cplane with the given arguments in the caller's directory, where its screen
# prints go, as build/cplane does. CPLANE_PROGRAM=cplane-sw runs the other one.
# The build's progress goes to standard error, and ends before the program starts.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")" && pwd)"
build_dir="$source_dir/build"
"$source_dir/scripts/install-deps" run
if [ -x "$build_dir/cplane" ] && [ -x "$build_dir/cplane-sw" ]; then
  echo "run.sh: bringing $build_dir/cplane and cplane-sw up to date" >&2
else
  echo "run.sh: building $build_dir/cplane and cplane-sw (the first time takes a minute or so)" >&2
fi
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCPLANE_TESTS=OFF -DCPLANE_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target cplane cplane-sw >&2
exec "$build_dir/${CPLANE_PROGRAM:-cplane}" "$@"
