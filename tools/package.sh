#!/usr/bin/env bash
# Builds the Debian package from build/ (cpack -G DEB; the dependencies come
# from the programs' libraries through dpkg-shlibdeps) and runs lintian on it.
# Prints the package's path last.
#
# Usage: tools/package.sh [build folder]    (default: build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${TESSALY_BUILD_DIR:-$root/build}}" && pwd)
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls -t "$build"/tessaly_*.deb | head -1)
if command -v lintian >/dev/null; then
  lintian --info "$package" || true
fi
echo "$package"
