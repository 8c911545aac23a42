#!/usr/bin/env bash
# Idempotent set-up for a fresh Debian machine: installs the packages the build needs (only those
# missing), then configures and builds into build/. Safe to run again at any time.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${TILARY_BUILD_DIR:-$root/build}

# Packages for building and for the test programs (X server, window manager and clients for the
# X11 tests). Listed once here; scripts/packages.txt is the single source.
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$root/scripts/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Warnings are errors here (we chose the compiler); a packager's build leaves them warnings.
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILARY_WERROR=ON
fi
cmake --build "$build_dir" -j "${TILARY_JOBS:-2}"
