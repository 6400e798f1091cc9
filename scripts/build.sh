#!/usr/bin/env bash
# Configures and builds the tree in build/: Release (-O2, no debug
# information), or the type BUILD_TYPE names (RelWithDebInfo to debug).
# The compiler cache's settings live in the configuration (CMakeLists.txt),
# so a build started with cmake --build or ninja uses them too.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VARNOKE_BUILD_DIR:-$here/build}"
type="${BUILD_TYPE:-Release}"
gen=()
if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
configured=""
if [ -f "$build/CMakeCache.txt" ]; then
  configured="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
fi
if [ "$configured" != "$type" ]; then
  if [ -n "$configured" ]; then gen=(); fi  # the folder keeps its generator
  cmake -S "$here" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
fi
cmake --build "$build" --parallel "$(nproc)"
