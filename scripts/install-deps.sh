#!/usr/bin/env bash
# Installs every Debian package Tavrel builds, runs and tests with.
# Idempotent: asks apt only for what is missing, and refreshes the package
# lists only when something has to be installed.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    qt6-base-dev libqt6sql6-sqlite qt6-serialport-dev qt6-pdf-dev qt6-charts-dev libqt6opengl6-dev
    libsqlite3-dev sqlite3
    libxlsxwriter-dev libminizip-dev libfreexl-dev
    libical-dev
    libhunspell-dev hunspell-en-us hunspell-en-gb
    libsodium-dev
    libbenchmark-dev
    xvfb xauth
    xdg-utils
    python3-openpyxl python3-xlwt
    fonts-dejavu-core fontconfig
    clang-format
    clang libclang-rt-14-dev
    dpkg-dev lintian desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
