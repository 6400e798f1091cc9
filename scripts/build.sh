#!/usr/bin/env bash
# Configures and builds the tree in build/: Release (-O2, no debug
# information), or the type BUILD_TYPE names (RelWithDebInfo to debug).
# Usage: scripts/build.sh [target...]   (every target when none is named)
# The compiler is clang, which builds the tree in half the time GCC takes
# (docs/build.md); CXX names another (CXX=g++). A folder configured with
# another compiler is configured afresh.
# The compiler cache's settings live in the configuration (CMakeLists.txt),
# so a build started with cmake --build or ninja uses them too.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VARNOKE_BUILD_DIR:-$here/build}"
type="${BUILD_TYPE:-Release}"
compiler="$(command -v "${CXX:-clang++}" || true)"
if [ -z "$compiler" ]; then
  echo "Compilateur introuvable : ${CXX:-clang++} (scripts/install-deps.sh installe clang)" >&2
  exit 1
fi
gen=()
if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
configured=""
configured_compiler=""
if [ -f "$build/CMakeCache.txt" ]; then
  configured="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
  configured_compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
fi
if [ -n "$configured_compiler" ] && [ "$configured_compiler" != "$compiler" ]; then
  echo "Le dossier $build était configuré avec $configured_compiler : nouvelle configuration avec $compiler"
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  configured=""
  configured_compiler=""
fi
if [ "$configured" != "$type" ]; then
  if [ -n "$configured" ]; then gen=(); fi  # the folder keeps its generator
  cmake -S "$here" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
