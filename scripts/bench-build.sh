#!/usr/bin/env bash
# Times a cold build of the whole tree: a new build folder, the compiler
# cache off, on the given number of processors (default: all). Prints the
# wall, user and system time, the peak memory of one process, the build
# folder's size, and where the time went by kind of step.
#   scripts/bench-build.sh [CORES]
# VARNOKE_BENCH_CPUS names the processors (taskset's list; default: the first
# CORES ones), so that two builds can be timed side by side on their own.
# VARNOKE_BENCH_KEEP=1 keeps the build folder (its path is printed).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
cores="${1:-$(nproc)}"
cpus="${VARNOKE_BENCH_CPUS:-0-$((cores - 1))}"
folder="$(mktemp -d "${TMPDIR:-/tmp}/varnoke-bench-build.XXXXXX")"
report="$folder.txt"
export CCACHE_DISABLE=1 BUILD_TYPE=Release VARNOKE_BUILD_DIR="$folder"
echo "Cold build on $cores processor(s) in $folder"
# build.sh configures, then builds with as many jobs as nproc sees: the
# processors taskset leaves it.
/usr/bin/time -o "$report" -f "%e %U %S %M" taskset -c "$cpus" "$here/scripts/build.sh" >"$folder.log" 2>&1 || {
  tail -40 "$folder.log"; echo "The build failed (log: $folder.log)"; exit 1; }
read -r wall user sys peak <"$report"
size="$(du -sb "$folder" | cut -f1)"
awk -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" -v d="$size" -v c="$cores" 'BEGIN {
  printf "processors      %d\n", c
  printf "wall            %.0f s (%.1f min)\n", w, w / 60
  printf "user            %.0f s (%.1f min)\n", u, u / 60
  printf "system          %.0f s (%.1f min), %.0f %% of user\n", s, s / 60, 100 * s / u
  printf "user + system   %.1f min\n", (u + s) / 60
  printf "peak memory     %.0f MB (one process)\n", p / 1024
  printf "build folder    %.2f GB\n", d / 1e9 }'
# The steps' own durations (wall, so only a share when run in parallel).
awk 'NR > 1 { d = ($2 - $1) / 1000; t = $4; k = "compile (libraries)"
  if (t ~ /cmake_pch\.hxx\.(gch|pch)$/) k = "precompiled headers"
  else if (t ~ /\.a$/) k = "archives"
  else if (t ~ /\.so$/) k = "shared libraries"
  else if (t ~ /_autogen\/timestamp$/) k = "moc"
  else if (t ~ /_autogen\/mocs_compilation\.cpp$|\.fdb$/) next
  else if (t !~ /\.o$/) k = "links and other"
  else if (t ~ /tests?\.dir\//) k = "compile (tests)"
  n[k]++; s[k] += d }
  END { for (k in s) printf "  %-22s %5d steps %8.0f s\n", k, n[k], s[k] }' "$folder/.ninja_log" | sort
if [ "${VARNOKE_BENCH_KEEP:-0}" != 1 ]; then rm -rf "$folder" "$folder.log" "$report"; fi
