#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test. Tests that need a real X server run under Xvfb,
# started here; all others run with Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
# The code keeps the style .clang-format describes.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
bash scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
# The readers of outside files, fuzzed for a short time (set SKIP_FUZZ=1 to leave this out).
if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  mkdir -p "$BUILD_DIR"
  if ! FUZZ_SECONDS="${FUZZ_SECONDS:-60}" bash scripts/fuzz.sh > "$BUILD_DIR/fuzz.log" 2>&1; then
    tail -n 60 "$BUILD_DIR/fuzz.log"
    echo "fuzzing failed (log: $BUILD_DIR/fuzz.log)"
    exit 1
  fi
  grep -E "^(fuzzing|fuzz_)" "$BUILD_DIR/fuzz.log" || true
fi
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$BUILD_DIR"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" "$@"
