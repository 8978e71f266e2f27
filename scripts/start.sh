#!/usr/bin/env bash
# Installs what is missing, builds Nivra and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIVRA_TESTS=OFF >/dev/null
cmake --build build-release --target nivra
exec build-release/src/nivra
