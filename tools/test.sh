#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; builds
# everything once more with clang, every warning an error, into build-clang/
# (a check of the code only: nothing runs there); then builds the suite again
# with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
# runs it there too. The folders are those of CMakePresets.json's presets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSALY_BUILD_DIR:-$root/build}
asan_build=${TESSALY_ASAN_BUILD_DIR:-$root/build-asan}
clang_build=${TESSALY_CLANG_BUILD_DIR:-$root/build-clang}
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
started=$SECONDS
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
echo "tests: $((SECONDS - started)) s"

# A second compiler sees what the first lets pass; unoptimised, since the
# warnings come from the front end, and nothing of it is run.
started=$SECONDS
cmake -S "$root" --preset clang-werror -B "$clang_build" > /dev/null
cmake --build "$clang_build" -j"$(nproc)"
echo "clang build, warnings as errors: $((SECONDS - started)) s"

# The sanitizers stop a test at its first finding. The build runs the test
# programs too (to list their tests), so the options hold for it as well.
# Leaks are reported except the few known ones inside the system's libraries
# (tests/lsan.supp); the project's own are never suppressed. The "sanitizers"
# test preset sets the same options for a ctest run by hand.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
started=$SECONDS
cmake -S "$root" --preset sanitizers -B "$asan_build" > /dev/null
cmake --build "$asan_build" -j"$(nproc)"
echo "sanitizer build: $((SECONDS - started)) s"
started=$SECONDS
(cd "$asan_build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
echo "sanitizer tests: $((SECONDS - started)) s"
