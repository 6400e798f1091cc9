#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
# build.sh builds Release (no debug information) unless BUILD_TYPE says otherwise.
"$here/scripts/build.sh"
build="${VARNOKE_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# The tests' databases are scratch copies, thrown away at the end of each
# case: a disk sync at every page the engine writes (a new or restored
# database syncs each write) protects nothing there and made the database
# tests wait on the disk several times longer than they computed.
# eatmydata turns the syncs of the tests' processes into no-ops; the
# program itself is never run so (docs/build.md).
runner=()
if command -v eatmydata >/dev/null 2>&1; then runner=(eatmydata); fi
"${runner[@]}" ctest --output-on-failure --parallel "$(nproc)" --timeout 300
