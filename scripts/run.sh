#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client on its embedded
# database (created on first start).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build="${VARNOKE_BUILD_DIR:-$here/build}"
# A first start gets a default "VarnokeCSv2.ini" next to the program: the
# embedded database under ~/VarnokeCSv2/database (see README).
ini="$build/app/VarnokeCSv2.ini"
if [ ! -f "$ini" ]; then
  printf '[General]\r\nBaseName=%s\r\n' "$HOME/VarnokeCSv2/database/data.gdb" > "$ini"
  chmod 600 "$ini"
fi
exec "$build/app/VarnokeCSv2" "$@"
