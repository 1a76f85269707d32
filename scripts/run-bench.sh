#!/usr/bin/env bash
# Runs every benchmark; they print figures and ratios and never fail the build.
# Only optimised builds are measured: the native benchmarks of build/release
# (the native preset carries sanitizers, for the tests) and the Release
# Windows build.
set -uo pipefail
cd "$(dirname "$0")/.."
for b in build/release/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
for b in build/win64/bin/bench_*.exe; do
  [ -f "$b" ] || continue
  echo "== $(basename "$b") (under Wine)"
  tests/wine/wine-run.sh "$b"
done
tests/wine/wine-desk.sh stop build/win64/wine-desk >/dev/null 2>&1 || true
