#!/usr/bin/env bash
# Installs what is needed, builds the program and opens its window on the sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset build
cmake --build build -j "$(nproc)" --target schlagmerge schlagmerge-cli sample-data
exec build/src/app/schlagmerge "$@"
