#!/usr/bin/env bash
# The long fault suite, outside CI: thousands of killed writers (alone,
# beside a second writer, and inside transactions that grow the object
# index), files with a damaged shadow object index, damaged files under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a million generated
# queries. Prints each figure. Takes a while (about three quarters of an
# hour on a 2-core machine).
#
#   bash scripts/long-tests.sh            # the figures below
#   KILLS=200 TWO_WRITER=100 GROWTH_KILLS=300 SHADOW=4 MUTANTS=1000 QUERIES=20000 bash scripts/long-tests.sh   # a quick run
set -euo pipefail
cd "$(dirname "$0")/.."

KILLS=${KILLS:-3072}
TWO_WRITER=${TWO_WRITER:-1000}
GROWTH_KILLS=${GROWTH_KILLS:-3000}
SHADOW=${SHADOW:-40}
MUTANTS=${MUTANTS:-10000}
QUERIES=${QUERIES:-1000000}

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target engine_store_crash_test engine_store_processes_test \
    engine_store_shadow_index_test \
    engine_query_model_test engine_query_fuzz_test
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAKMOOR_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)" --target brakmoor-db tools_db_mutation_test

export QT_QPA_PLATFORM=offscreen TZ=Asia/Hong_Kong
export BRAKMOOR_TEST_TMP="$PWD/build/test-tmp-long"
mkdir -p "$BRAKMOOR_TEST_TMP"
results=()
run() {  # run NAME COMMAND...: the test's own summary line is the figure
    local name=$1; shift
    local start=$SECONDS log
    log=$(mktemp)
    if "$@" >"$log" 2>&1; then
        results+=("PASS  $name: $(grep -E '^[0-9]+ ' "$log" | tail -1) ($((SECONDS - start)) s)")
    else
        results+=("FAIL  $name (see $log)")
        tail -40 "$log"
    fi
}

run "one writer killed at random" env BRAKMOOR_CRASH_KILLS="$KILLS" \
    build/tests/engine/engine_store_crash_test --gtest_filter='StoreCrash.KilledWriterLosesNothingCommitted'
run "one writer killed while the object index grows" env BRAKMOOR_GROWTH_KILLS="$GROWTH_KILLS" \
    build/tests/engine/engine_store_crash_test --gtest_filter='StoreCrash.KilledWhileTheObjectIndexGrows'
run "damaged shadow object index" env BRAKMOOR_SHADOW_DAMAGE="$SHADOW" \
    build/tests/engine/engine_store_shadow_index_test
run "two writers, one killed at random" env BRAKMOOR_TWO_WRITER_KILLS="$TWO_WRITER" \
    build/tests/engine/engine_store_processes_test
run "damaged files, every tool command, ASan+UBSan" env BRAKMOOR_MUTANTS="$MUTANTS" \
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    BRAKMOOR_TEST_TMP="$PWD/build-sanitize/test-tmp" \
    build-sanitize/tests/tools/tools_db_mutation_test
run "generated queries against the model" env BRAKMOOR_QUERY_MODEL="$QUERIES" \
    build/tests/engine/engine_query_model_test
run "generated query texts compiled" env BRAKMOOR_QUERY_FUZZ="$QUERIES" \
    build/tests/engine/engine_query_fuzz_test

printf '%s\n' "${results[@]}"
for r in "${results[@]}"; do [[ $r == PASS* ]] || exit 1; done
