#!/usr/bin/env bash
# Builds the fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer and runs each one for a
# short time (FUZZ_SECONDS, default 15). A crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-15}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DVT_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" >/dev/null
targets=(fuzz_header_reader fuzz_imgloadfile fuzz_xiff fuzz_ffo fuzz_sane_frame)
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1
work=$(mktemp -d)
for t in "${targets[@]}"; do
  exe=$(find "$BUILD_DIR/tests/fuzz" -name "$t" -type f -perm -u+x | head -n 1)
  echo "fuzzing $t for ${SECONDS_EACH}s"
  (cd "$work" && "$OLDPWD/$exe" -max_total_time="$SECONDS_EACH")
done
echo "fuzz targets ran without a crash"
