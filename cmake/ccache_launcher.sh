#!/bin/sh
# The compiler launcher (CMakeLists.txt): a compile through ccache with the
# project's settings, however the build was started.
#   sh ccache_launcher.sh <source folder> <ccache> <compiler> <arguments>...
# Paths relative to the checkout and no build folder in the hash, so that a
# fresh clone elsewhere (CI) or a second checkout reuses what an earlier build
# compiled; precompiled headers cacheable; room for a few whole builds.
# CCACHE_DISABLE=1 in the environment still turns the cache off.
source_dir=$1
ccache=$2
shift 2
# Creating a precompiled header: ccache takes a header already compiled
# beside the one included for a header the compile uses, and puts its bytes
# in the key. GCC never writes the same header twice alike, so the new
# header would be keyed on the old one's bytes, missed, and every compile
# that uses it would miss with it. The old one goes first.
case " $* " in
  *" -x c++-header "*)
    previous=""
    for argument in "$@"; do
      if [ "$previous" = "-o" ]; then rm -f "$argument"; fi
      previous=$argument
    done ;;
esac
export CCACHE_BASEDIR="$source_dir" CCACHE_NOHASHDIR=1 \
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
exec "$ccache" "$@"
