#!/usr/bin/env bash
# The layering rules of the tree, checked by grep (run by scripts/test.sh, so by CI):
#   Qt headers only in folders named Qt/; xcb headers only under src/Platform/X11/;
#   dependencies point one way: Platform <- KelKit <- TilaryCore <- Tilary.
# Prints every offending line and exits 1 when a rule is broken.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
status=0

# rule <description> <include pattern (ERE)> <files...>
rule() {
  local what=$1 pattern=$2
  shift 2
  (($#)) || return 0
  local hits
  hits=$(grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$@" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "layering: $what"
    echo "$hits" | sed 's/^/  /'
    status=1
  fi
}

sources() { # sources <folder> [extra find arguments...]
  local folder=$1
  shift
  find "$folder" \( -name '*.h' -o -name '*.cpp' \) "$@" -print 2>/dev/null | sort
}

mapfile -t not_qt < <(sources src -not -path '*/Qt/*')
rule "Qt headers outside a Qt/ folder" 'Q[A-Za-z]+(>|\.h)|Qt[A-Za-z]*/' "${not_qt[@]}"

mapfile -t not_x11 < <(sources src -not -path 'src/Platform/X11/*')
rule "xcb or Xlib headers outside src/Platform/X11/" 'xcb/|X11/' "${not_x11[@]}"

mapfile -t platform < <(sources src/Platform)
rule "src/Platform depends on a higher layer" 'KelKit/|TilaryCore/|Tilary/' "${platform[@]}"

mapfile -t kelkit < <(sources src/KelKit)
rule "src/KelKit depends on a higher layer" 'TilaryCore/|Tilary/' "${kelkit[@]}"

mapfile -t core < <(sources src/TilaryCore)
rule "src/TilaryCore depends on a higher layer" 'Tilary/' "${core[@]}"

if ((status == 0)); then echo "layering: ok"; fi
exit $status
