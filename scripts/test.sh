#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the accounting core
# and its tests alone with AddressSanitizer and UBSan in ./build-sanitize and runs them once more.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check_format.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAVRO_SANITIZE=ON -DKAVRO_BUILD_UI=OFF -DKAVRO_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$(nproc)" --target kavro_core_tests
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
