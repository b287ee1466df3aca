#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). In CI (CI=true) warnings in our code are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
WERROR=OFF
if [ "${CI:-}" = true ]; then WERROR=ON; fi
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DVT_WERROR="${VT_WERROR:-$WERROR}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
