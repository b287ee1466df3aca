#!/usr/bin/env bash
# Builds every benchmark program (bench/bench_*.cpp) and runs each one in turn.
#   bash bench/run.sh [build folder]     (default: build-bench, a RelWithDebInfo build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${1:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for src in "$here"/bench_*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
status=0
for t in "${targets[@]}"; do
  echo "=== $t"
  "$build/bench/$t" || status=1
done
exit $status
