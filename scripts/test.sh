#!/usr/bin/env bash
# Runs the set-up, then every test. This is the README's test command and what CI runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
build_dir=${TILARY_BUILD_DIR:-$root/build}
cd "$build_dir"
ctest --output-on-failure -j "${TILARY_JOBS:-2}" --timeout 300 "$@"
