#!/usr/bin/env bash
# Builds and starts the host program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash Scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/quorvin-ccache}"
# Clones in other folders share cached objects: paths are taken relative to the repository.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target QuorvinHost
exec build/release/Programs/QuorvinHost/QuorvinHost "$@"
