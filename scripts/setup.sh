#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with; quick when all are present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libsodium-dev libssl-dev libicu-dev
  qt6-base-dev qt6-base-private-dev libfontconfig-dev qt6-translations-l10n libqrencode-dev fonts-liberation fonts-dejavu-core
  libcups2-dev cups poppler-utils zbar-tools libzbar-dev nlohmann-json3-dev zlib1g-dev
  xvfb clang-format openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
