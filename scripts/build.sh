#!/usr/bin/env bash
# Configures and builds the tree in build/ (Release with debug info unless
# BUILD_TYPE says otherwise).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VARNOKE_BUILD_DIR:-$here/build}"
gen=()
if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  # Paths relative to the checkout, and no build folder in the hash: a fresh
  # clone elsewhere (CI) reuses what an earlier build compiled.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
  # A whole build stores some 3 GB; checkouts side by side (and the precompiled
  # headers) need room for more than one.
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  # Release is -O2 without debug information: the tests' build (scripts/test.sh)
  # compiles and links a third faster than with it.
  cmake -S "$here" -B "$build" "${gen[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
fi
cmake --build "$build" --parallel "$(nproc)"
