#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -x build/src/host/Kavro ]; then
  exec build/src/host/Kavro
fi
echo "Сборка готова; настольная программа ещё не собрана (build/src/host/Kavro отсутствует)."
