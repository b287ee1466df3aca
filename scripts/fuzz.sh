#!/usr/bin/env bash
# Builds the fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer and runs them all at once,
# each for FUZZ_SECONDS (default 60), seeded from its folders under tests/fuzz/seeds and
# tests/fuzz/regressions (the inputs found before, replayed by tests/fuzz/regression_test). An input that
# crashes or hangs a target is kept in FUZZ_OUT (default build-fuzz/fuzz-results/<target>/) and fails
# the script. FUZZ_TARGETS limits the run to some targets.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-60}"
OUT="${FUZZ_OUT:-$BUILD_DIR/fuzz-results}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DVT_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" >/dev/null
read -r -a targets <<< "${FUZZ_TARGETS:-fuzz_header_reader fuzz_imgloadfile fuzz_loadpic fuzz_pdf_insert fuzz_tiff_insert fuzz_xiff fuzz_ffo fuzz_sane_frame fuzz_sane_options}"
cmake --build "$BUILD_DIR" -j"${FUZZ_JOBS:-8}" --target "${targets[@]}" vt-decoder
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
pids=()
for t in "${targets[@]}"; do
  exe=$(find "$BUILD_DIR/tests/fuzz" -name "$t" -type f -perm -u+x | head -n 1)
  mkdir -p "$OUT/$t"
  work=$(mktemp -d)
  echo "fuzzing $t for ${SECONDS_EACH}s"
  # Each target in its own temporary folder: the targets write their inputs there.
  (cd "$work" && TMPDIR="$work" "$root/$exe" -max_total_time="$SECONDS_EACH" -timeout=30 \
     -artifact_prefix="$OUT/$t/" "$root/tests/fuzz/seeds/${t#fuzz_}" "$root/tests/fuzz/regressions/${t#fuzz_}" > "$OUT/$t.log" 2>&1; echo $? > "$OUT/$t.rc"; rm -rf "$work") &
  pids+=($!)
done
wait "${pids[@]}" || true
failed=0
for t in "${targets[@]}"; do
  rc=$(cat "$OUT/$t.rc" 2>/dev/null || echo 1)
  echo "$t: $(grep -E '^[0-9]+ runs' "$OUT/$t.log" | tail -n 1 || true) (exit $rc)"
  if [ "$rc" != 0 ]; then
    failed=1
    tail -n 40 "$OUT/$t.log"
    ls "$OUT/$t"
  fi
done
if [ "$failed" != 0 ]; then
  echo "fuzzing found a crash (inputs kept in $OUT)"
  exit 1
fi
echo "fuzz targets ran without a crash"
