#!/usr/bin/env bash
# Installs what building and testing need on Debian 12; installs nothing that is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake g++ make pkg-config libwebkit2gtk-4.1-dev nlohmann-json3-dev libbrotli-dev libgtest-dev
  # fuzzing: clang with libFuzzer and the sanitizers' run-time; the C++ formatter
  clang libclang-rt-14-dev clang-format
  # tests: a display, a window manager, the WebDriver for WebKitGTK, key presses, a panel window (xmessage, xprop),
  # screenshots, Chromium, emoji glyphs, the dictionary that spell checking falls back to and a second one to choose
  xvfb xauth openbox webkit2gtk-driver xdotool x11-utils imagemagick chromium fonts-noto-color-emoji hunspell-en-us
  hunspell-de-de
  # the package's checkers, and man to read its manual
  lintian appstream desktop-file-utils man-db
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# npm ci again only when the lock file changed since the last install.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
