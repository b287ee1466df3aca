#!/usr/bin/env bash
# Installs everything the program, its tests and its benchmarks need on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-image-formats-plugins qt6-tools-dev-tools
  libfreeimage-dev libdevil-dev libtiff-dev libqpdf-dev libexiv2-dev libjpeg62-turbo-dev
  libsane-dev sane-utils libseccomp-dev libxcb1-dev
  libgtest-dev libgmock-dev clang-format git
  xvfb xauth x11-utils xdotool fonts-dejavu-core
  libtiff-tools poppler-utils qpdf libimage-exiftool-perl img2pdf imagemagick libvips-tools webp
  clang-14 libclang-rt-14-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
