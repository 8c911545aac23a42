#!/usr/bin/env bash
# Runs the set-up, then every test. This is the README's test command and what CI runs:
#   1. the layering check (scripts/check-layering.sh);
#   2. every test program of the normal build (unit, X11 and end-to-end; arguments go to ctest);
#   3. the unit-labelled tests once more in an AddressSanitizer + UndefinedBehaviorSanitizer build
#      (build-sanitize/; TILARY_SKIP_SANITIZE=1 leaves this step out of a quick local run);
#   4. the Debian package (scripts/package.sh): the install tree, the package and lintian; with
#      TILARY_PACKAGE_INSTALL=1 (CI) it is also installed on the machine, run and removed again.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TILARY_JOBS:-2}
"$root/scripts/setup.sh" || exit 1

status=0
"$root/scripts/check-layering.sh" || status=1

build_dir=${TILARY_BUILD_DIR:-$root/build}
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 300 "$@" || status=1

if [ "${TILARY_SKIP_SANITIZE:-0}" != 1 ]; then
  san_dir=${TILARY_SANITIZE_BUILD_DIR:-$root/build-sanitize}
  echo "test: unit tests under AddressSanitizer + UndefinedBehaviorSanitizer ($san_dir)"
  if [ ! -f "$san_dir/build.ninja" ]; then
    cmake -S "$root" -B "$san_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTILARY_WERROR=ON \
      -DTILARY_SANITIZE=address,undefined -DTILARY_BUILD_BENCH=OFF || exit 1
  fi
  if cmake --build "$san_dir" -j "$jobs" --target unit-tests; then
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
      ctest --test-dir "$san_dir" --output-on-failure -j "$jobs" --timeout 300 -L unit || status=1
  else
    status=1
  fi
fi

package_args=()
[ "${TILARY_PACKAGE_INSTALL:-0}" = 1 ] && package_args+=(--install)
"$root/scripts/package.sh" "${package_args[@]}" || status=1

((status == 0)) && echo "test: all passed" || echo "test: FAILED"
exit $status
