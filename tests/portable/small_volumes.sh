#!/bin/sh
# Runs a test program with two small volumes mounted for it: a 64 KiB tmpfs
# (QUILBO_FULL_VOLUME) and a read-only tmpfs (QUILBO_READONLY_VOLUME), each
# holding kept.txt with "old content". Needs root to mount; without it the
# program runs alone and its volume tests skip.
set -u
program="$1"
shift
if [ "$(id -u)" != 0 ]; then
  exec "$program" "$@"
fi
base=$(mktemp -d)
full="$base/full"
readonly="$base/readonly"
mkdir -p "$full" "$readonly"
cleanup() {
  umount "$full" 2>/dev/null
  umount "$readonly" 2>/dev/null
  rm -rf "$base"
}
trap cleanup EXIT
if mount -t tmpfs -o size=64k tmpfs "$full" && mount -t tmpfs -o size=64k tmpfs "$readonly"; then
  printf 'old content' > "$full/kept.txt"
  printf 'old content' > "$readonly/kept.txt"
  mount -o remount,ro "$readonly"
  QUILBO_FULL_VOLUME="$full" QUILBO_READONLY_VOLUME="$readonly" "$program" "$@"
else
  echo "small_volumes.sh: cannot mount tmpfs here; the volume tests skip" >&2
  "$program" "$@"
fi
