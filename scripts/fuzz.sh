#!/usr/bin/env bash
# The fuzz targets: builds them with clang, libFuzzer and the address and undefined-behaviour
# sanitizers into build-fuzz/ (FUZZ_BUILD_DIR overrides), and runs them.
#
#   scripts/fuzz.sh build                 build every target
#   scripts/fuzz.sh check [SECONDS]       build, replay every regression input, then fuzz each target
#                                         from its seeds with a fixed random seed (FUZZ_SEED, 1) for a
#                                         fixed number of inputs (about 20 s worth here, check_runs) or
#                                         SECONDS (20), whichever ends first: the same inputs on every
#                                         machine (Qt's hash seed fixed too), so a failure can be run
#                                         again as it came; a crash, a sanitizer report or a hang (10 s
#                                         for one input) fails (CI runs this). Longer hunts from random
#                                         seeds: run.
#   scripts/fuzz.sh run TARGET [SECONDS] [libFuzzer options...]
#                                         fuzz one target (600 s) with a growing corpus kept in
#                                         build-fuzz/work/TARGET; crashes go to build-fuzz/artifacts/TARGET/
#                                         (-fork=1 -ignore_crashes=1 -ignore_timeouts=1 goes on past them)
#   scripts/fuzz.sh list                  the target names
#
# Seeds: fuzz/corpus/TARGET/ (fuzz/tools/make_seeds.py writes them), a dictionary: fuzz/dict/TARGET.dict,
# crash reproducers kept as regressions: fuzz/regressions/TARGET/.
# Leak detection is off: Qt keeps process-wide caches (fonts, styles, the application) alive to the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir="${FUZZ_BUILD_DIR:-build-fuzz}"
san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:symbolize=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
common=(-timeout=10 -rss_limit_mb=4096 -detect_leaks=0 -print_final_stats=1)

targets() { for f in fuzz/targets/*.cpp; do basename "$f" .cpp; done; }

# How many inputs the check gives each target: what about 20 s of fuzzing gave on the development
# machine (a target not listed: as many as its time allows).
check_runs() {
  case "$1" in
    dispatch) echo 30000 ;;   planfile) echo 50000 ;;  postedform) echo 9500 ;;
    propertybag) echo 100000 ;; registry) echo 7800 ;; runtime) echo 130000 ;;
    settings) echo 15800 ;;   structured) echo 4500 ;; tags) echo 20000 ;;
    textfile) echo 3400 ;;    winini) echo 23000 ;;    dispatch_session) echo 300 ;;
    *) echo -1 ;;
  esac
}

build() {
  if [ ! -f "$dir/build.ninja" ]; then
    launcher=()
    if command -v ccache >/dev/null; then
      launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANE_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
      -DCMAKE_C_FLAGS="$san" -DCMAKE_CXX_FLAGS="$san" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  fi
  cmake --build "$dir" --target fuzz_all -j"${FUZZ_JOBS:-$(nproc)}"
}

# in_scratch NAME COMMAND...: runs a target in an empty folder of its own (files a call names without a
# folder land there, never in the tree), with no terminal on its standard input.
in_scratch() {
  local scratch="$root/$dir/scratch/$1"; shift
  rm -rf "$scratch" && mkdir -p "$scratch"
  (cd "$scratch" && "$@" </dev/null)
}

# run_target NAME SECONDS [options...]: fuzzes from the seeds; new inputs go to build-fuzz/work/NAME,
# never into the tree.
run_target() {
  local t=$1 secs=$2; shift 2
  local work="$dir/work/$t" art="$dir/artifacts/$t"
  local dict=()
  mkdir -p "$work" "$art"
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="$root/fuzz/dict/$t.dict")
  in_scratch "$t" "$root/$dir/bin/fuzz_$t" "${common[@]}" "${dict[@]}" -max_total_time="$secs" \
    -artifact_prefix="$root/$art/" "$@" "$root/$work" "$root/fuzz/corpus/$t"
}

# replay NAME: runs each regression input once. They are read as a corpus (-runs=0): that way the
# time-out applies to them as it does while fuzzing, so a hang kept as a regression fails too.
replay() {
  local t=$1
  [ -n "$(find "fuzz/regressions/$t" -type f 2>/dev/null | head -n 1)" ] || return 0
  echo "fuzz: replaying $(find "fuzz/regressions/$t" -type f | wc -l) regression input(s) of $t"
  mkdir -p "$dir/artifacts/$t"
  in_scratch "$t" "$root/$dir/bin/fuzz_$t" "${common[@]}" -runs=0 -artifact_prefix="$root/$dir/artifacts/$t/" \
    "$root/fuzz/regressions/$t"
}

case "${1:-check}" in
  build) build ;;
  list) targets ;;
  run)
    [ $# -ge 2 ] || { echo "usage: scripts/fuzz.sh run TARGET [SECONDS] [options...]" >&2; exit 2; }
    t=$2; secs=${3:-600}; shift $(( $# >= 3 ? 3 : 2 ))
    run_target "$t" "$secs" "$@" ;;
  check)
    secs=${2:-20}
    # Qt's hashes take a fixed seed too: otherwise the order of a hash's items, and with it the
    # paths an input takes, change from run to run.
    export QT_HASH_SEED=0
    build
    failed=()
    for t in $(targets); do
      replay "$t" >"$dir/replay-$t.log" 2>&1 || { cat "$dir/replay-$t.log"; failed+=("$t (regression)"); continue; }
      echo "fuzz: $t for ${secs}s"
      if ! run_target "$t" "$secs" -seed="${FUZZ_SEED:-1}" -runs="$(check_runs "$t")" >"$dir/run-$t.log" 2>&1; then
        tail -n 80 "$dir/run-$t.log"
        failed+=("$t")
      else
        grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$dir/run-$t.log" | tr '\n' ' ' || true
        echo
      fi
    done
    if [ ${#failed[@]} -gt 0 ]; then
      echo "fuzz: FAILED: ${failed[*]} (reproducers in $dir/artifacts/)" >&2
      exit 1
    fi
    echo "fuzz: every target passed" ;;
  *) echo "usage: scripts/fuzz.sh build|check [SECONDS]|run TARGET [SECONDS]|list" >&2; exit 2 ;;
esac
