#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; then builds
# the suite again with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs it there too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSALY_BUILD_DIR:-$root/build}
asan_build=${TESSALY_ASAN_BUILD_DIR:-$root/build-asan}
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
started=$SECONDS
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
echo "tests: $((SECONDS - started)) s"

# The sanitizers stop a test at its first finding. The build runs the test
# programs too (to list their tests), so the options hold for it as well.
# Leaks are reported except the few known ones inside the system's libraries
# (tests/lsan.supp); the project's own are never suppressed.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
started=$SECONDS
cmake -S "$root" -B "$asan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_SANITIZE=ON -DTESSALY_BENCH=OFF > /dev/null
cmake --build "$asan_build" -j"$(nproc)"
echo "sanitizer build: $((SECONDS - started)) s"
started=$SECONDS
(cd "$asan_build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
echo "sanitizer tests: $((SECONDS - started)) s"
