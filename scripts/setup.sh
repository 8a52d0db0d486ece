#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Duzarer needs.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build clang-format clang libclang-rt-14-dev
  libsqlite3-dev libicu-dev nlohmann-json3-dev libyaml-dev libzstd-dev
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev librsvg2-bin
  libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-eng
  libgit2-dev libsecret-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nodejs npm
  chromium xvfb xauth poppler-utils curl ca-certificates
  git openssl
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# node and npm may come from outside Debian's packages on some machines; keep what works.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
