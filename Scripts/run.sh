#!/usr/bin/env bash
# Builds and starts the host program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash Scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/quorvin-ccache}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target QuorvinHost
exec build/release/Programs/QuorvinHost/QuorvinHost "$@"
