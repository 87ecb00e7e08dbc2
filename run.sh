#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the demo host.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
./build/release/tools/velk-host/velk-host info
