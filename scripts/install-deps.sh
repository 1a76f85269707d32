#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and nothing else.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  make cmake ninja-build g++ pkg-config
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  googletest nlohmann-json3-dev
  clang libclang-rt-14-dev
  wine wine64 fonts-wine xvfb xauth x11-utils imagemagick
  lua5.4
  libxml2-utils
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root (or install them yourself): apt-get install ${missing[*]}" >&2
  exit 1
fi
# wine32 must stay absent: with it the wine wrapper picks the 32-bit loader,
# which these kernels cannot execute.
echo "Installing: ${missing[*]}"
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
