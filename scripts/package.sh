#!/usr/bin/env bash
# Builds the Debian package of Tilary into build/ (after the set-up) and checks it:
#   scripts/package.sh            build the package, check an install into a temporary folder, lint it
#   scripts/package.sh --install  also install it on this machine with apt-get, run it, remove it again
#                                 (needs root or sudo; CI does this)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${TILARY_BUILD_DIR:-$root/build}
install_check=0
for arg in "$@"; do
  case $arg in
    --install) install_check=1 ;;
    *) echo "usage: $0 [--install]" >&2; exit 2 ;;
  esac
done

"$root/scripts/setup.sh"
app_id=com.kelvanor.Tilary

# 1. The install tree, in a temporary prefix.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
problems=0
fail() { echo "package: $*" >&2; problems=1; }
for f in bin/tilary share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$app_id.svg share/icons/hicolor/48x48/apps/$app_id.png \
  share/icons/hicolor/128x128/apps/$app_id.png share/man/man1/tilary.1.gz share/doc/tilary/copyright share/tilary/release-log.jsonl; do
  [ -f "$prefix/$f" ] || fail "missing from the install tree: $f"
done
for size in 48 128; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png
  [ -f "$png" ] && ! file "$png" | grep -q "$size x $size" && fail "$png is not $size x $size"
done
version=$("$prefix/bin/tilary" --version) || fail "the installed program does not answer --version"
echo "package: installed program says: $version"
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "metainfo invalid"
man -l "$prefix/share/man/man1/tilary.1.gz" >/dev/null 2>&1 || fail "manual page does not render"

# 2. The package.
rm -f "$build_dir"/tilary_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/tilary_*.deb)
echo "package: built $deb"
# Every error or warning fails the check, except the tags named here, each for its reason:
#   initial-upload-closes-no-bugs: the package is not uploaded to Debian, so there is no bug to close.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" ||
  fail "lintian found problems in $deb"

# 3. The package on this machine.
if ((install_check)); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -qq "$deb" >/dev/null || fail "apt-get could not install $deb"
  /usr/bin/tilary --version || fail "the packaged program does not answer --version"
  desktop-file-validate /usr/share/applications/$app_id.desktop || fail "installed desktop entry invalid"
  exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/$app_id.desktop)
  command -v "${exec_line%% *}" >/dev/null || fail "the desktop entry's Exec ($exec_line) is not on PATH"
  $sudo apt-get remove -y -qq tilary >/dev/null || fail "apt-get could not remove tilary"
  [ ! -e /usr/bin/tilary ] || fail "/usr/bin/tilary is still there after removal"
fi

((problems == 0)) && echo "package: ok" || { echo "package: FAILED"; exit 1; }
