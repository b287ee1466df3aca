#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own (FUZZ_BUILD_DIR, default build-fuzz), and runs them all at once, each for FUZZ_SECONDS
# (default 60), seeded from its folders under tests/fuzz/seeds and tests/fuzz/regressions (the inputs
# found before, replayed by tests/fuzz/regression_test). The inputs that reach new code are kept in
# FUZZ_CORPUS (default build-fuzz/corpus/<target>/, so a later run goes on from there). An input that
# crashes, leaks past the sanitizers or hangs a target is kept in FUZZ_OUT (default
# build-fuzz/fuzz-results/<target>/) and fails the script. FUZZ_TARGETS limits the run to some targets;
# FUZZ_JOBS sets the build's parallel jobs (default 8). Each target's last figures (runs, edges covered)
# are printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-60}"
OUT="${FUZZ_OUT:-$BUILD_DIR/fuzz-results}"
CORPUS="${FUZZ_CORPUS:-$BUILD_DIR/corpus}"
CLANG_CXX="${FUZZ_CXX:-clang++-14}"
CLANG_CC="${FUZZ_CC:-clang-14}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Every library with libFuzzer's coverage counters and the sanitizers; the targets add libFuzzer's main.
cmake -S . -B "$BUILD_DIR" -G Ninja -DVT_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_COMPILER="$CLANG_CC" -DCMAKE_CXX_COMPILER="$CLANG_CXX" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" >/dev/null
read -r -a targets <<< "${FUZZ_TARGETS:-fuzz_header_reader fuzz_imgloadfile fuzz_loadpic fuzz_pdf_insert fuzz_tiff_insert fuzz_xiff fuzz_ffo fuzz_sane_frame fuzz_sane_options fuzz_basketfile fuzz_taskbasket fuzz_jpeg_turn}"
cmake --build "$BUILD_DIR" -j"${FUZZ_JOBS:-8}" --target "${targets[@]}" vt-decoder
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$OUT" "$CORPUS"
OUT=$(cd "$OUT" && pwd)
CORPUS=$(cd "$CORPUS" && pwd)
pids=()
for t in "${targets[@]}"; do
  exe=$(find "$BUILD_DIR/tests/fuzz" -name "$t" -type f -perm -u+x | head -n 1)
  exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
  mkdir -p "$OUT/$t" "$CORPUS/$t"
  dirs=("$CORPUS/$t")
  for d in seeds regressions; do
    if [ -d "$root/tests/fuzz/$d/${t#fuzz_}" ]; then dirs+=("$root/tests/fuzz/$d/${t#fuzz_}"); fi
  done
  work=$(mktemp -d)
  echo "fuzzing $t for ${SECONDS_EACH}s"
  # Each target in its own temporary folder: the targets write their inputs there. The first corpus
  # folder receives the new inputs; the seeds and regressions are only read.
  (set +e
   cd "$work" && TMPDIR="$work" "$exe" -max_total_time="$SECONDS_EACH" -timeout=30 -print_final_stats=1 \
     -artifact_prefix="$OUT/$t/" "${dirs[@]}" > "$OUT/$t.log" 2>&1
   echo $? > "$OUT/$t.rc"
   rm -rf "$work") &
  pids+=($!)
done
wait "${pids[@]}" || true
failed=0
for t in "${targets[@]}"; do
  rc=$(cat "$OUT/$t.rc" 2>/dev/null || echo 1)
  # libFuzzer's last status line: "#<runs> ... cov: <edges> ft: <features> corp: <inputs>/<size> ...".
  last=$(grep -E '^#[0-9]+' "$OUT/$t.log" | tail -n 1 || true)
  runs=$(grep -E '^stat::number_of_executed_units' "$OUT/$t.log" | awk '{print $2}' || true)
  echo "$t: ${runs:-?} runs, ${last#* } (exit $rc)"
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
