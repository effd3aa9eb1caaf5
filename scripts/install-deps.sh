#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Idempotent and silent when everything is present.
#   scripts/install-deps.sh        the desktop build and its tests
#   scripts/install-deps.sh web    also the web build and its browser test
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config lld
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libbox2d-dev libsqlite3-dev nettle-dev libutfcpp-dev nlohmann-json3-dev libstb-dev
  libcurl4-openssl-dev libsodium-dev libcpp-httplib-dev
  vorbis-tools
  fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev libsodium-dev
  clang libclang-rt-14-dev
  libpqxx-dev postgresql
)
if [ "${1:-}" = web ]; then
  # emscripten and what building Debian's sources with it takes; the icons (rsvg-convert) and
  # the precompressed copies (brotli) of the page; Chromium for the test.
  packages+=(emscripten node-acorn dpkg-dev tcl chromium librsvg2-bin brotli)
  # libsodium's Debian source needs its configure script made (autoreconf).
  packages+=(autoconf automake libtool)
  # A node of the machine's own (with its npm) is kept; Debian's otherwise.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "install-deps: missing Debian packages: ${missing[*]}" >&2
  echo "install-deps: cannot install them (not root and no password-less sudo)." >&2
  echo "install-deps: run as root: apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq >/dev/null
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
