#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, those that are missing only.
#   install-deps.sh        what building and running the program need (scripts/run.sh)
#   install-deps.sh test   that, and the tools of the tests, the fuzzing and the benchmarks (scripts/test.sh)
# Installing needs root: as another user the script uses sudo, and says what to do when there is none.
set -euo pipefail
what="${1:-run}"
RUN_PKGS=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-image-formats-plugins qt6-tools-dev-tools
  qt6-gtk-platformtheme qt6-xdgdesktopportal-platformtheme
  libfreeimage-dev libdevil-dev libtiff-dev libqpdf-dev libexiv2-dev libjpeg62-turbo-dev libturbojpeg0-dev zlib1g-dev
  libsane-dev sane-utils libseccomp-dev libxcb1-dev libleptonica-dev libdeflate-dev libheif-dev libraw-dev
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-deu
)
TEST_PKGS=(
  libgtest-dev libgmock-dev clang-format clang-14 libclang-rt-14-dev git
  xvfb xauth x11-utils xdotool openbox fonts-dejavu-core man-db
  desktop-file-utils appstream
  libtiff-tools poppler-utils qpdf libimage-exiftool-perl img2pdf imagemagick libvips-tools hyperfine webp
  libjpeg-turbo-progs libheif-examples heif-thumbnailer ocrmypdf
)
case "$what" in
  run) PKGS=("${RUN_PKGS[@]}") ;;
  test) PKGS=("${RUN_PKGS[@]}" "${TEST_PKGS[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    echo "Installing ${#missing[@]} Debian packages with sudo: ${missing[*]}"
    SUDO=(sudo)
  else
    cat >&2 <<MSG
These Debian packages are missing: ${missing[*]}
Installing them needs root, and sudo is not installed. Either run, as root:
    apt-get install --no-install-recommends ${missing[*]}
and then this command again, or install sudo and give your user the right to use it
(as root: apt-get install sudo && adduser $(id -un) sudo; then log in again).
MSG
    exit 1
  fi
fi
# Another apt run may hold the lock for a while; wait for it rather than fail.
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=300 update -q
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y -q \
  --no-install-recommends "${missing[@]}"
