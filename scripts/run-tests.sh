#!/usr/bin/env bash
# Runs every test: the portable core natively (with sanitizers), a short fuzz
# run, then the Windows programs under Wine. Prints one closing summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds=${1:-20}
failed=0

echo "== native tests"
ctest --preset native || failed=1

if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== fuzz targets ($fuzz_seconds s each)"
  targets=$(cmake --preset fuzz >/dev/null && cmake --build --preset fuzz --target help | grep -o '^fuzz_[a-z_]*' | sort -u)
  if [ -z "$targets" ]; then
    echo "no fuzz targets"
  elif cmake --build --preset fuzz -j2 --target $targets >/dev/null; then
    for target in build/fuzz/bin/fuzz_*; do
      [ -x "$target" ] || continue
      corpus_dir=$(mktemp -d)
      seeds=$(dirname "$0")/../tests/portable/pascal/fuzz/corpus
      [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus_dir"/
      if "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix=build/fuzz/ "$corpus_dir" >build/fuzz/$(basename "$target").log 2>&1; then
        echo "$(basename "$target"): no crash in $fuzz_seconds s"
      else
        echo "$(basename "$target"): FAILED (see build/fuzz/$(basename "$target").log)"
        tail -30 "build/fuzz/$(basename "$target").log"
        failed=1
      fi
      rm -rf "$corpus_dir"
    done
  else
    echo "fuzz build failed"
    failed=1
  fi
fi

echo "== Windows tests under Wine"
ctest --preset win64 || failed=1

exit $failed
