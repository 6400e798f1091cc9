#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
# No debug information in the tests' build unless asked (BUILD_TYPE=RelWithDebInfo):
# it is what makes a cold build long on a small machine.
export BUILD_TYPE="${BUILD_TYPE:-Release}"
"$here/scripts/build.sh"
build="${VARNOKE_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
