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
    output=""
    depfile=""
    previous=""
    for argument in "$@"; do
      case $previous in
        -o) output=$argument ;;
        -MF) depfile=$argument ;;
      esac
      previous=$argument
    done
    rm -f "$output" ;;
esac
# The compiler's heap in huge pages where the kernel allows them on request
# (transparent huge pages "madvise"): a compile faults its memory in a tenth
# as many times, and the cold build spends a quarter less in the system
# (docs/build.md). Ignored by a C library without the setting.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
# Clang's precompiled header names the files it was made from by their
# absolute paths, the build folder's own header among them, and a compile
# that uses it fails when they are gone: a header from the cache, made in
# another checkout, would stop the compile of every changed file. So it is
# made here, without the cache. A compile that uses it is keyed by ccache on
# "<header>.sum" (pch_external_checksum) rather than on the header's bytes,
# which hold this checkout's paths: the sum of the command and of the
# content of every file the header was made from, paths taken relative to
# the checkout. A fresh clone anywhere thus finds its files in the cache.
case " $* " in
  *" -emit-pch "*)
    # (a header: output and depfile found above)
    rm -f "$output.sum"
    "$@" || exit $?
    {
      printf '%s\n' "$*" | sed "s|$source_dir||g"
      sed -e 's/\\$//' -e 's/^[^ :]*://' "$depfile" | tr ' ' '\n' | grep -v '^$' |
        xargs -d '\n' sha256sum | sed "s|$source_dir||g" | sort -u
    } | sha256sum | cut -d' ' -f1 >"$output.sum.tmp"
    mv "$output.sum.tmp" "$output.sum"
    exit 0 ;;
esac
# ccache takes the paths of the checkout off the arguments it knows, but not
# the header's of "-Xclang -include -Xclang <header>" (clang's precompiled
# header): that one is made relative to the build folder here.
count=$#
before=""
last=""
while [ "$count" -gt 0 ]; do
  argument=$1
  shift
  count=$((count - 1))
  if [ "$before" = "-include" ] && [ "$last" = "-Xclang" ]; then
    case "$argument" in
      "$PWD"/*) argument=${argument#"$PWD"/} ;;
    esac
  fi
  before=$last
  last=$argument
  set -- "$@" "$argument"
done
export CCACHE_BASEDIR="$source_dir" CCACHE_NOHASHDIR=1 CCACHE_PCH_EXTSUM=1 \
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
exec "$ccache" "$@"
