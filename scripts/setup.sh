#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on a fresh Debian 12
# machine, and nothing twice: Debian packages, PowerShell 7 as a .NET global tool
# (our stand-in for Windows PowerShell), the Wine prefix, and the page-test packages.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64
  wine wine64
  nlohmann-json3-dev zlib1g-dev libssl-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  libicu-dev
  clang-14 libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  xvfb xauth xdotool x11-apps libxtst-dev imagemagick fonts-dejavu-core libgl1-mesa-dri
  chromium
  unzip zip xdelta3 bsdiff strace python3
  fonts-smiley-sans fonts-lxgw-wenkai
)
packages+=($(cat scripts/packages-extra.txt 2>/dev/null | sed 's/#.*//'))
# Node.js may come from elsewhere than Debian (its npm then conflicts with Debian's).
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# PowerShell 7 (the install script's tests run under it).
export PATH="$PATH:$HOME/.dotnet/tools"
if ! command -v pwsh >/dev/null 2>&1; then
  if command -v dotnet >/dev/null 2>&1; then
    dotnet tool install --global PowerShell --version 7.6.9 >/dev/null
  else
    echo "setup: the .NET SDK is needed for PowerShell 7 (dotnet tool install --global PowerShell --version 7.6.9)" >&2
    exit 1
  fi
fi

# The Wine prefix, once.
scripts/setup-wine.sh

# Packages for the page tests in a real engine.
if [ -f tests/page/package-lock.json ] && [ ! -d tests/page/node_modules ]; then
  (cd tests/page && npm ci --no-audit --no-fund --loglevel=error)
fi
echo "setup: ready"
