#!/usr/bin/env bash
# Configures and builds Tessaly, its tests and benchmarks into build/ (the
# "default" preset of CMakePresets.json; TESSALY_BUILD_DIR picks another folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSALY_BUILD_DIR:-$root/build}
cmake -S "$root" --preset default -B "$build" > /dev/null
cmake --build "$build" -j"$(nproc)"
