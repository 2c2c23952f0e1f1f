#!/usr/bin/env bash
# Installs what is missing, builds, and opens the viewer on the bundled content.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
exec "${TESSALY_BUILD_DIR:-$root/build}/bin/vestro"
