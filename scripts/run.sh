#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client on its embedded
# database (created on first start).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
# The client alone (and the report templates it copies), not the test programs.
"$here/scripts/build.sh" VarnokeCSv2
build="${VARNOKE_BUILD_DIR:-$here/build}"
# Amounts and dates follow the workstation's regional settings; a machine
# left on the neutral C locale gets the French ones the schools work with.
# They are given to the client alone (through env): the shell itself would
# complain on a machine where the French locale is not generated, and the
# client reads them whether it is or not.
regional=()
case "${LC_ALL:-${LC_NUMERIC:-${LANG:-C}}}" in
  C|C.*|POSIX) regional=(LC_NUMERIC=fr_FR.UTF-8 LC_TIME=fr_FR.UTF-8) ;;
esac
# The first start makes the settings file in the install folder (see README).
exec env "${regional[@]}" "$build/program/VarnokeCSv2" "$@"
