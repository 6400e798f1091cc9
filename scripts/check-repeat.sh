#!/usr/bin/env bash
# Runs every test program twice in one process with its cases shuffled: a case
# that needs to run first, or that depends on what another left behind,
# fails here. Run after scripts/build.sh.
#   scripts/check-repeat.sh [regex]   only the programs whose name matches
# On failure it prints the failed cases and the seed; reproduce with
#   <program> --gtest_repeat=2 --gtest_shuffle --gtest_random_seed=<seed>
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VARNOKE_BUILD_DIR:-$here/build}"
filter="${1:-.}"
export QT_QPA_PLATFORM=offscreen
failed=()
while IFS= read -r exe; do
  name="$(basename "$exe")"
  [[ "$name" =~ $filter ]] || continue
  log="$(mktemp)"
  start=$SECONDS
  if (cd "$(dirname "$exe")" && timeout 900 "$exe" --gtest_repeat=2 --gtest_shuffle) >"$log" 2>&1; then
    echo "ok    $name ($((SECONDS - start)) s)"
  else
    echo "FAIL  $name ($((SECONDS - start)) s)"
    grep -E 'Randomizing tests. orders|^\[  FAILED  \]|Failure$|: error:|Expected|Which is|Value of|Actual|timeout' "$log" | head -60 | sed 's/^/      /'
    failed+=("$name")
  fi
  rm -f "$log"
done < <(find "$build" -type f -perm -u+x -name '*_tests' -not -path '*/CMakeFiles/*' | sort)
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "every test program passes twice in one process, shuffled"
