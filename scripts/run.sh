#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client on its embedded
# database (created on first start).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build="${VARNOKE_BUILD_DIR:-$here/build}"
# The first start makes the settings file in the install folder (see README).
exec "$build/program/VarnokeCSv2" "$@"
